#!/usr/bin/env bash
# Checks compiled code itself: reads the disassembly of object files and
# checks, function by function, the calls and instructions a table requires,
# so that a compiler or flag change that drops work fails.
# Usage: check-disassembly.sh OBJDUMP TABLE OBJECT...
# (an OBJECT argument may also be a CMake list: paths separated by ";")
#
# Each line of TABLE (# starts a comment) is: FUNCTION WHAT LEAST
#   FUNCTION  a function's name as the disassembly shows it, demangled and
#             without its parameters (korvanti::RunDhrystone)
#   WHAT      call:NAME  calls of NAME, a regular expression matched against
#                        the whole callee name, demangled and without its
#                        parameters; a tail jump to a function counts as a call
#             div32      signed 32-bit divisions (idivl)
#             div64      signed 64-bit divisions (idivq, or on 32-bit x86 a
#                        call of the compiler's helper __divdi3, __moddi3 or
#                        __divmoddi4)
#             cvt        conversions of a double to an integer (cvttsd2si, or
#                        the x87 unit's fistp/fisttp)
#   LEAST     the least number of them in the function
set -euo pipefail
objdump=$1 table=$2
shift 2

# One line "FUNCTION<TAB>WHAT" per function ("defined") and per call, division
# and conversion found.
facts() {
  "$objdump" -dr --no-show-raw-insn -C -M suffix "$@" | awk '
    # A name without its parameter list and clone suffixes: what follows the
    # last balanced "(...)" goes, and that group too.
    function bare(name,    i, depth, c) {
      sub(/ \[clone [^]]*\]$/, "", name)
      sub(/ \[clone [^]]*\]$/, "", name)
      sub(/ const$/, "", name)
      if (substr(name, length(name)) != ")") return name
      depth = 0
      for (i = length(name); i > 0; i--) {
        c = substr(name, i, 1)
        if (c == ")") depth++
        if (c == "(") { depth--; if (depth == 0) return substr(name, 1, i - 1) }
      }
      return name
    }
    function found(what) { if (fn != "") print fn "\t" what }
    function callee(name) {
      sub(/@plt$/, "", name)
      name = bare(name)
      if (name ~ /^__(divdi3|moddi3|divmoddi4)$/) found("div64")
      found("call:" name)
    }
    # A function starts: "00000000 <name>:"
    /^[0-9a-f]+ <.*>:$/ {
      fn = bare(substr($0, index($0, "<") + 1, length($0) - index($0, "<") - 2))
      found("defined")
      pending = 0
      loading = ""
      split("", imported)
      next
    }
    # A relocation of the instruction before it: "\t\t\tOFFSET: TYPE\tSYMBOL"
    /^\t+[0-9a-f]+: [^\t]+\t/ {
      symbol = $0
      sub(/^.*\t/, "", symbol)
      sub(/[-+]0x[0-9a-f]+$/, "", symbol)
      if (pending) callee(symbol)
      # The address of an imported function loaded into a register (Windows:
      # the import table entry __imp_NAME), called from there later.
      else if (loading != "" && symbol ~ /^_?_imp_/) imported[loading] = symbol
      pending = 0
      loading = ""
      next
    }
    # An instruction: "  OFFSET:\tMNEMONIC OPERANDS"
    /^ *[0-9a-f]+:\t/ {
      pending = 0
      loading = ""
      split(substr($0, index($0, "\t") + 1), part, " ")
      mnemonic = part[1]
      # A register written by the instruction no longer holds an import.
      destination = part[2]
      sub(/^.*,/, "", destination)
      if (destination ~ /^%/ && mnemonic !~ /^(call|jmp|cmp|test)/) {
        delete imported[destination]
        if (mnemonic ~ /^mov/) loading = destination
      }
      if (mnemonic ~ /^(call|jmp)/) {
        target = ""
        if (match($0, /<.*>$/)) target = substr($0, RSTART + 1, RLENGTH - 2)
        # A target with an offset is the call site itself, waiting for its
        # relocation (objects), or a jump within a function.
        if (part[2] ~ /^\*%/ && (substr(part[2], 2) in imported)) callee(imported[substr(part[2], 2)])
        # A call through a memory operand: its relocation names the entry.
        else if (target ~ /\+0x[0-9a-f]+$/ || part[2] ~ /^\*[^%]/) pending = 1
        else if (target != "") callee(target)
      } else if (mnemonic == "idivl") found("div32")
      else if (mnemonic == "idivq") found("div64")
      else if (mnemonic ~ /^(cvttsd2si|fistp|fisttp)/) found("cvt")
    }
  '
}

objects=()
for argument in "$@"; do
  IFS=';' read -ra paths <<<"$argument"
  objects+=("${paths[@]}")
done
found=$(facts "${objects[@]}")
failures=0
checked=0
while read -r function what least; do
  case "$function" in ''|'#'*) continue ;; esac
  checked=$((checked + 1))
  function_re=$(printf '%s' "$function" | sed 's/[][().*^$+?{}|\\]/\\&/g')
  if ! grep -qE "^$function_re	" <<<"$found"; then
    echo "FAIL: $function: no such function in the code"
    failures=$((failures + 1))
    continue
  fi
  case "$what" in
    call:*) pattern="^$function_re	call:(${what#call:})\$" ;;
    *) pattern="^$function_re	$what\$" ;;
  esac
  count=$(grep -cE "$pattern" <<<"$found" || true)
  if [ "$count" -lt "$least" ]; then
    echo "FAIL: $function: $count $what, at least $least required"
    failures=$((failures + 1))
  else
    echo "ok:   $function: $count $what"
  fi
done <"$table"

echo "$checked facts checked, $failures failed"
[ "$failures" -eq 0 ]
