/*
 * Fills an OPENFILENAMEA from a FileChoice and passes it to a replaceable runner, the common Open
 * or Save dialog unless SetFileDialogRunner installed another. The chosen path is written to
 * `path` only when the runner reports success.
 */
#include "file_chooser.h"

#include <cstdio>

namespace korvanti {

namespace {
FileDialogRunner fileDialogRunner = &RunCommonFileDialog;
}  // namespace

bool RunCommonFileDialog(OPENFILENAMEA& parameters, bool save) {
    return (save ? GetSaveFileNameA(&parameters) : GetOpenFileNameA(&parameters)) != FALSE;
}

// Returns the runner used until now, so a caller can put it back.
FileDialogRunner SetFileDialogRunner(FileDialogRunner runner) {
    const FileDialogRunner previous = fileDialogRunner;
    fileDialogRunner = runner;
    return previous;
}

bool ChooseFileWithDialog(HWND owner, const FileChoice& choice, std::string& path) {
    char file[MAX_PATH] = {};
    // The buffer starts with the initial name, cut to MAX_PATH - 1 characters and terminated, and
    // receives the chosen path.
    std::snprintf(file, sizeof file, "%s", choice.initialName);
    OPENFILENAMEA parameters{};
    parameters.lStructSize = sizeof parameters;
    parameters.hwndOwner = owner;
    parameters.lpstrFilter = choice.filter;
    parameters.nFilterIndex = 1;
    parameters.lpstrFile = file;
    parameters.nMaxFile = sizeof file;
    parameters.lpstrTitle = choice.title;
    parameters.lpstrDefExt = nullptr;
    parameters.Flags = kFileChooserFlags;
    if (!fileDialogRunner(parameters, choice.save)) {
        return false;
    }
    // Keeps the path terminated even when the runner filled every byte.
    file[sizeof file - 1] = '\0';
    path = file;
    return true;
}

}  // namespace korvanti
