// The two machine descriptions: this computer's and the compared computer's,
// each twelve general texts and one entry per drive letter C to Z.
#pragma once

namespace korvanti {

constexpr int kTextSize = 64;                  // a text field: at most 63 characters and a NUL
constexpr int kTextLength = kTextSize - 1;
constexpr int kGeneralTextCount = 12;
constexpr int kDescribedDriveCount = 24;       // 'C' .. 'Z'

struct DriveEntry {
    char letter[kTextSize];  // in use exactly when it starts with the entry's own letter
    char harddisk[kTextSize];
    char controller[kTextSize];
    char driver[kTextSize];
};

struct MachineDescription {
    char texts[kGeneralTextCount][kTextSize];
    DriveEntry drives[kDescribedDriveCount];  // index 0 is drive 'C'
};

struct DescriptionStore {
    MachineDescription thisMachine;
    MachineDescription otherMachine;
};

// The program's one store, empty at start.
extern DescriptionStore descriptionStore;

// The general texts by index, in the order files keep them.
enum GeneralText : int {
    kBrand,
    kModel,
    kMotherboard,
    kCpu,
    kInternalClock,
    kExternalClock,
    kCacheSize,
    kCacheType,
    kRamSize,
    kRamType,
    kRamSpeed,
    kOs,
};

struct GeneralTextInfo {
    const char* name;         // its name on the command line
    int box;                  // its edit box in dialog 108
    const char* reportLabel;  // its label in the description report; nullptr: not printed
};
extern const GeneralTextInfo kGeneralTexts[kGeneralTextCount];

// The three texts that describe a drive, in the order files keep them after
// the letter.
using DriveText = char (DriveEntry::*)[kTextSize];
struct DriveTextInfo {
    const char* name;  // its name on the command line
    DriveText field;
    int box;           // its edit box in dialog 108
};
constexpr int kDriveTextCount = 3;
extern const DriveTextInfo kDriveTexts[kDriveTextCount];

// Drive index 0..23 of 'C'..'Z', or -1 for any other character.
int DriveIndex(char letter);
inline char DriveLetter(int drive) { return static_cast<char>('C' + drive); }

bool DriveInUse(const MachineDescription& machine, int drive);

// Copies a text from outside the store (the command line, the system) into a
// field: at most 63 characters, ending at the first NUL, CR or LF, since a
// text is one line of a result file.
void StoreText(char (&field)[kTextSize], const char* text);

// Sets one text of a drive entry and puts the entry in use, as typing into
// the dialog's drive boxes does.
void DescribeDrive(MachineDescription& machine, int drive, DriveText field, const char* text);
// Takes a drive entry out of use; its three texts stay, as "Delete" leaves them.
void ForgetDrive(MachineDescription& machine, int drive);

}  // namespace korvanti
