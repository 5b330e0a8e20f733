/*
 * Defines the program's one description store and the tables that give each general text and drive
 * text its command-line name, dialog box and report label, plus helpers for drive entries. A drive
 * entry counts as in use only while its letter field starts with its own letter, so DescribeDrive
 * puts an entry in use by writing that letter and ForgetDrive takes it out by clearing that one
 * character alone.
 */
#include "description_store.h"

#include "resource_ids.h"

namespace korvanti {

DescriptionStore descriptionStore;

const GeneralTextInfo kGeneralTexts[kGeneralTextCount] = {
    {"brand", KV_IDC_BRAND, "Brand"},
    {"model", KV_IDC_MODEL, "Model"},
    {"motherboard", KV_IDC_MOTHERBOARD, "Motherboard"},
    {"cpu", KV_IDC_CPU, "CPU"},
    {"internal-clock", KV_IDC_INTERNAL_CLOCK, "Internal clock"},
    {"external-clock", KV_IDC_EXTERNAL_CLOCK, "External clock"},
    {"cache-size", KV_IDC_CACHE_SIZE, "Cache size"},
    {"cache-type", KV_IDC_CACHE_TYPE, "Cache type"},
    {"ram-size", KV_IDC_RAM_SIZE, "RAM size"},
    {"ram-type", KV_IDC_RAM_TYPE, "RAM type"},
    {"ram-speed", KV_IDC_RAM_SPEED, "RAM speed"},
    {"os", KV_IDC_OS, nullptr},
};

const DriveTextInfo kDriveTexts[kDriveTextCount] = {
    {"harddisk", &DriveEntry::harddisk, KV_IDC_HARDDISK},
    {"controller", &DriveEntry::controller, KV_IDC_CONTROLLER},
    {"driver", &DriveEntry::driver, KV_IDC_DRIVER},
};

// 'C' gives 0 and 'Z' gives 23; 'A', 'B' and lower-case letters give -1.
int DriveIndex(char letter) { return letter >= 'C' && letter <= 'Z' ? letter - 'C' : -1; }

bool DriveInUse(const MachineDescription& machine, int drive) {
    return machine.drives[drive].letter[0] == DriveLetter(drive);
}

void StoreText(char (&field)[kTextSize], const char* text) {
    int length = 0;
    // A 70-character text keeps its first 63, so field[63] is always the NUL written below.
    while (length < kTextLength && text[length] != '\0' && text[length] != '\r' && text[length] != '\n') {
        field[length] = text[length];
        ++length;
    }
    field[length] = '\0';
}

void DescribeDrive(MachineDescription& machine, int drive, DriveText field, const char* text) {
    DriveEntry& entry = machine.drives[drive];
    // The letter is written before the text, so the entry is in use whichever of its three texts
    // is set first.
    entry.letter[0] = DriveLetter(drive);
    entry.letter[1] = '\0';
    StoreText(entry.*field, text);
}

// Its old texts stay, so describing the drive again brings back whichever of them are not set
// anew.
void ForgetDrive(MachineDescription& machine, int drive) { machine.drives[drive].letter[0] = '\0'; }

}  // namespace korvanti
