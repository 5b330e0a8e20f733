#include "description_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "description_samples.h"
#include "resource_ids.h"

namespace korvanti {
namespace {

using testing::Describe;
using testing::Drives;
using testing::Texts;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Boxes that behave as the dialog's edit boxes do: every change of a text,
// typed or written, is reported to the editor at once.
class EchoingBoxes : public DescriptionBoxes {
public:
    void Attach(DescriptionEditor& editor) { editor_ = &editor; }
    void Read(int box, char (&text)[kTextSize]) override { StoreText(text, texts[box].c_str()); }
    void Write(int box, const char* text) override {
        texts[box] = text;
        editor_->BoxChanged(box);
    }
    // The user types into a box: the box holds the new text, then reports it.
    void Type(int box, const std::string& text) {
        texts[box] = text.substr(0, kTextLength);
        editor_->BoxChanged(box);
    }
    std::map<int, std::string> texts;

private:
    DescriptionEditor* editor_ = nullptr;
};

// One opening of the dialog on `machine`.
struct OpenDialog {
    explicit OpenDialog(MachineDescription& machine) : editor(machine, boxes) {
        boxes.Attach(editor);
        editor.Open();
    }
    std::string Box(int box) { return boxes.texts[box]; }
    EchoingBoxes boxes;
    DescriptionEditor editor;
};

TEST(DescriptionEditor, FirstOpeningShowsEmptyBoxesAndDriveC) {
    MachineDescription machine{};
    OpenDialog dialog(machine);
    EXPECT_EQ(dialog.Box(KV_IDC_DRIVE_LETTER), "C");
    for (const GeneralTextInfo& text : kGeneralTexts) {
        EXPECT_EQ(dialog.Box(text.box), "") << text.name;
    }
    EXPECT_EQ(dialog.Box(KV_IDC_HARDDISK), "");
    EXPECT_EQ(dialog.editor.currentDrive(), 0);
    EXPECT_THAT(Drives(machine), IsEmpty());
}

TEST(DescriptionEditor, OpeningShowsDriveCsTextsEvenWhenItIsNotDescribedAndDoesNotDescribeIt) {
    MachineDescription machine = Describe({"Brand"}, {{"C", "disk", "ctl", "drv"}});
    ForgetDrive(machine, 0);
    OpenDialog dialog(machine);
    EXPECT_EQ(dialog.Box(KV_IDC_BRAND), "Brand");
    EXPECT_EQ(dialog.Box(KV_IDC_HARDDISK), "disk");
    EXPECT_EQ(dialog.Box(KV_IDC_CONTROLLER), "ctl");
    EXPECT_EQ(dialog.Box(KV_IDC_DRIVER), "drv");
    // Showing the texts is no edit: drive C stays undescribed.
    EXPECT_THAT(Drives(machine), IsEmpty());
}

TEST(DescriptionEditor, TypingIntoADriveBoxDescribesTheShownDriveAtOnce) {
    MachineDescription machine{};
    {
        OpenDialog dialog(machine);
        dialog.boxes.Type(KV_IDC_HARDDISK, "1");
        dialog.boxes.Type(KV_IDC_HARDDISK, "1.2 GB");
        // Cancel: nothing more happens, the entry stays.
    }
    EXPECT_THAT(Drives(machine), ElementsAre("C|1.2 GB||"));
}

TEST(DescriptionEditor, GeneralTextsReachTheStoreOnlyThroughOk) {
    MachineDescription machine = Describe({"Old brand"});
    {
        OpenDialog dialog(machine);
        dialog.boxes.Type(KV_IDC_BRAND, "New brand");
        EXPECT_EQ(Texts(machine)[kBrand], "Old brand");
    }  // Cancel
    EXPECT_EQ(Texts(machine)[kBrand], "Old brand");

    OpenDialog dialog(machine);
    for (const GeneralTextInfo& text : kGeneralTexts) {
        dialog.boxes.Type(text.box, std::string("new ") + text.name);
    }
    dialog.boxes.Type(KV_IDC_MOTHERBOARD, std::string(63, 'm'));
    dialog.editor.Ok();
    const auto texts = Texts(machine);
    EXPECT_EQ(texts[kBrand], "new brand");
    EXPECT_EQ(texts[kMotherboard], std::string(63, 'm'));
    EXPECT_EQ(texts[kOs], "new os");
    EXPECT_EQ(texts[kRamSpeed], "new ram-speed");
}

TEST(DescriptionEditor, TheSpinStepsThroughTheDrivesAndTheDriveBoxesFollow) {
    MachineDescription machine = Describe({}, {{"E", "e disk", "e ctl", "e drv"}});
    OpenDialog dialog(machine);
    dialog.editor.SpinTo('D');
    EXPECT_EQ(dialog.Box(KV_IDC_DRIVE_LETTER), "D");
    EXPECT_EQ(dialog.Box(KV_IDC_HARDDISK), "");
    dialog.editor.SpinTo('E');
    EXPECT_EQ(dialog.Box(KV_IDC_DRIVE_LETTER), "E");
    EXPECT_EQ(dialog.Box(KV_IDC_CONTROLLER), "e ctl");
    dialog.boxes.Type(KV_IDC_DRIVER, "new e drv");
    // The general boxes keep what was typed while the drive changes.
    dialog.boxes.Type(KV_IDC_CPU, "typed");
    dialog.editor.SpinTo('F');
    EXPECT_EQ(dialog.Box(KV_IDC_CPU), "typed");
    // Past either end the spin stays on C or Z.
    dialog.editor.SpinTo('Z' + 1);
    EXPECT_EQ(dialog.Box(KV_IDC_DRIVE_LETTER), "Z");
    dialog.editor.SpinTo('C' - 1);
    EXPECT_EQ(dialog.Box(KV_IDC_DRIVE_LETTER), "C");
    EXPECT_THAT(Drives(machine), ElementsAre("E|e disk|e ctl|new e drv"));
}

TEST(DescriptionEditor, DeleteKeepsTheTextsAndTypingDescribesTheDriveWithAllThreeAgain) {
    MachineDescription machine = Describe({}, {{"C", "1.2 GB", "PCI EIDE", "32-bit"}});
    {
        OpenDialog dialog(machine);
        dialog.editor.Delete();
        EXPECT_EQ(dialog.Box(KV_IDC_HARDDISK), "");
        EXPECT_EQ(dialog.Box(KV_IDC_DRIVER), "");
        EXPECT_THAT(Drives(machine), IsEmpty());
        // Typing into one box now: the entry is in use again, and its other
        // two texts are the former ones although their boxes show nothing.
        dialog.boxes.Type(KV_IDC_CONTROLLER, "SCSI");
        EXPECT_THAT(Drives(machine), ElementsAre("C|1.2 GB|SCSI|32-bit"));
        dialog.editor.Delete();
    }
    OpenDialog dialog(machine);
    EXPECT_EQ(dialog.Box(KV_IDC_HARDDISK), "1.2 GB");
    EXPECT_EQ(dialog.Box(KV_IDC_CONTROLLER), "SCSI");
    EXPECT_THAT(Drives(machine), IsEmpty());
}

TEST(DescriptionEditor, EveryOpeningStartsOnDriveC) {
    MachineDescription machine{};
    {
        OpenDialog dialog(machine);
        dialog.editor.SpinTo('E');
        EXPECT_EQ(dialog.editor.currentDrive(), 2);
    }
    OpenDialog dialog(machine);
    EXPECT_EQ(dialog.Box(KV_IDC_DRIVE_LETTER), "C");
    dialog.boxes.Type(KV_IDC_HARDDISK, "goes to C");
    EXPECT_THAT(Drives(machine), ElementsAre("C|goes to C||"));
}

}  // namespace
}  // namespace korvanti
