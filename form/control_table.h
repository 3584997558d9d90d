// The main window as data: every control's kind, parent, place, size, start text, tab index
// and role, in twips (1440 to the inch), one record per control. To move or rename a control,
// change its row here; the Qt window, the Win32 window and the page are built from these rows,
// and none of them names a control otherwise: code finds a control by its role or by the
// field it feeds, so a control's name ("Command1", "Text1") is written here alone.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "calc/fields.h"
#include "form/version.h"

namespace korvel::form {

struct Rgb {
    int red;
    int green;
    int blue;
};

enum class ControlKind { PictureBox, CommandButton, Frame, ComboBox, TextBox, Label };

// What the program does with a control besides showing it: the two buttons' clicks, the
// panel that is drawn into, the logo that the first click hides, the field the focus is in
// when the window first shows. Each role is held by exactly one control.
enum class ControlRole { None, Calculate, Exit, Panel, Logo, FirstFocus };

struct ControlRecord {
    std::string_view name;  // the toolkit's object name: the Qt object name, the page's id
    ControlKind kind;
    std::string_view parent;  // "Form1" or the name of a container control
    int left;                 // twips from the parent's client area
    int top;
    int width;
    int height;
    std::string_view text;  // caption, or the start text of a field (empty)
    int tabIndex;           // position in the Tab order; labels and frames never take focus
    int maxLength;          // whole characters a text box accepts; 0 for no limit
    std::optional<Field> feeds = {};     // the calculation's field an input control holds
    std::string_view captionedBy = {};   // the label that names that field
    std::optional<Rgb> textColour = {};  // none: the system's text colour
    ControlRole role = ControlRole::None;
};

inline constexpr std::string_view kWindowName = "Form1";
inline constexpr std::string_view kWindowTitle = "Korvel";
inline constexpr int kClientWidthTwips = 7185;
inline constexpr int kClientHeightTwips = 3360;

// 15 twips make one pixel at 96 dots per inch; Qt's high-DPI scaling takes it from there.
inline constexpr int kTwipsPerPixel = 15;
constexpr int TwipsToPixels(int twips) {
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

inline constexpr std::string_view kAttribution = kAttributionLine;

// clang-format off
inline constexpr std::array<ControlRecord, 19> kControls{{
    // name       kind                        parent    left  top   width height text                         tab max feeds, caption, colour, role
    {"Picture1", ControlKind::PictureBox,    "Form1",  3600,  120, 3375, 2655, "",                          15, 0, {}, {}, {}, ControlRole::Panel},
    {"Picture2", ControlKind::PictureBox,    "Picture1",  0,    0, 3360, 2700, "",                          18, 0, {}, {}, {}, ControlRole::Logo},
    {"Command1", ControlKind::CommandButton, "Form1",  4440, 2880, 1095,  375, "计算功率",                  10, 0, {}, {}, {}, ControlRole::Calculate},
    {"Command2", ControlKind::CommandButton, "Form1",  5640, 2880, 1095,  375, "退 出",                     11, 0, {}, {}, {}, ControlRole::Exit},
    {"Frame2",   ControlKind::Frame,         "Form1",  4200, 2720, 2655,  615, "",                          14, 0},
    {"Frame1",   ControlKind::Frame,         "Form1",  1800,    0, 1575, 2775, "",                          13, 0},
    {"Combo2",   ControlKind::ComboBox,      "Form1",  1920,  240, 1335,  300, "",                           1, 0, Field::Width, "Label4"},
    {"Combo1",   ControlKind::ComboBox,      "Form1",  1920,  670, 1335,  300, "",                           2, 0, Field::Speed, "Label2"},
    {"Combo3",   ControlKind::ComboBox,      "Frame1",  120, 1080, 1335,  300, "",                          17, 0, Field::Diameter, "Label8"},
    {"Text1",    ControlKind::TextBox,       "Form1",  1920, 1440, 1335,  350, "",                           0, 6, Field::Length, "Label1", {}, ControlRole::FirstFocus},
    {"Text2",    ControlKind::TextBox,       "Form1",  1920, 1850, 1335,  350, "",                           3, 4, Field::Capacity, "Label3"},
    {"Text3",    ControlKind::TextBox,       "Form1",  1920, 2260, 1335,  350, "",                           4, 6, Field::Lift, "Label5"},
    {"Label4",   ControlKind::Label,         "Form1",   240,  360, 1575,  255, "带    宽 ( mm )：",           8, 0},
    {"Label2",   ControlKind::Label,         "Form1",   240,  720, 1575,  255, "带    速 (m/s )：",           6, 0},
    {"Label8",   ControlKind::Label,         "Form1",   240, 1080, 1695,  375, "电筒直径 ( mm )：",          16, 0},
    {"Label1",   ControlKind::Label,         "Form1",   120, 1560, 1695,  375, " 水平投影长 (mm)：",          5, 0},
    {"Label3",   ControlKind::Label,         "Form1",   240, 2040, 1575,  255, "输 送  量 (h/t)：",           7, 0},
    {"Label5",   ControlKind::Label,         "Form1",   240, 2520, 1575,  255, "提升高度 ( mm )：",           9, 0},
    {"Label7",   ControlKind::Label,         "Form1",   240, 3000, 3495,  255, kAttribution,                12, 0, {}, {}, Rgb{0, 0, 192}},
}};

// Front to back. The labels lie on the window's own surface, behind every other control.
inline constexpr std::array<std::string_view, 12> kStackingFrontToBack{{
    "Picture1", "Command2", "Command1", "Text3", "Combo2", "Text2", "Combo1", "Text1",
    "Frame1", "Frame2",
    // Children stack inside their containers: Picture2 in Picture1, Combo3 in Frame1.
    "Picture2", "Combo3",
}};
// clang-format on

// The Load event's 23 appends, list by list in this order, each list in the order given.
inline constexpr std::array<std::string_view, 9> kSpeedItems{
    {"0.8", "1.25", "1.6", "2.0", "2.5", "3.15", "4.0", "5.0", "6.5"}};
inline constexpr std::array<std::string_view, 8> kWidthItems{
    {"500", "650", "800", "1000", "1200", "1400", "1600", "1800"}};
inline constexpr std::array<std::string_view, 6> kDiameterItems{
    {"400", "500", "630", "800", "1000", "1200"}};

struct ItemList {
    std::string_view combo;
    const std::string_view* items;
    std::size_t count;
};
inline constexpr std::array<ItemList, 3> kLoadAppends{{
    {"Combo1", kSpeedItems.data(), kSpeedItems.size()},
    {"Combo2", kWidthItems.data(), kWidthItems.size()},
    {"Combo3", kDiameterItems.data(), kDiameterItems.size()},
}};

// --- Shape checks: a wrong row fails the build, not the user. ---

constexpr bool IsKnownParent(std::string_view parent) {
    if (parent == kWindowName) {
        return true;
    }
    for (const ControlRecord& record : kControls) {
        if (record.name == parent) {
            return record.kind == ControlKind::PictureBox || record.kind == ControlKind::Frame;
        }
    }
    return false;
}

// A container's row comes before its children's, so the window can be built top to bottom.
constexpr bool ParentsComeFirst() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].parent == kWindowName) {
            continue;
        }
        bool found = false;
        for (std::size_t j = 0; j < i; ++j) {
            found = found || kControls[j].name == kControls[i].parent;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// Names are unique and the tab indexes are 0 .. n-1, each once.
constexpr bool NamesAndTabIndexesAreUnique() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].tabIndex < 0 ||
            static_cast<std::size_t>(kControls[i].tabIndex) >= kControls.size()) {
            return false;
        }
        for (std::size_t j = i + 1; j < kControls.size(); ++j) {
            if (kControls[i].name == kControls[j].name ||
                kControls[i].tabIndex == kControls[j].tabIndex) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool AllParentsKnown() {
    for (const ControlRecord& record : kControls) {
        if (!IsKnownParent(record.parent)) {
            return false;
        }
    }
    return true;
}

constexpr bool OnlyTextBoxesHaveLimits() {
    for (const ControlRecord& record : kControls) {
        if ((record.maxLength != 0) != (record.kind == ControlKind::TextBox)) {
            return false;
        }
    }
    return true;
}

constexpr bool StackingNamesControls() {
    for (std::string_view name : kStackingFrontToBack) {
        bool found = false;
        for (const ControlRecord& record : kControls) {
            found = found || (record.name == name && record.kind != ControlKind::Label);
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

constexpr std::size_t CountOf(ControlKind kind) {
    std::size_t count = 0;
    for (const ControlRecord& record : kControls) {
        count += record.kind == kind ? 1 : 0;
    }
    return count;
}

// Each of the six fields is fed by exactly one input control, captioned by a label.
constexpr bool EachFieldFedOnce() {
    for (const FieldRecord& field : kFields) {
        int fedBy = 0;
        for (const ControlRecord& record : kControls) {
            if (record.feeds == field.field) {
                ++fedBy;
                bool captioned = false;
                for (const ControlRecord& label : kControls) {
                    captioned = captioned || (label.kind == ControlKind::Label &&
                                              label.name == record.captionedBy);
                }
                if (!captioned) {
                    return false;
                }
            }
        }
        if (fedBy != 1) {
            return false;
        }
    }
    for (const ControlRecord& record : kControls) {
        const bool input =
            record.kind == ControlKind::ComboBox || record.kind == ControlKind::TextBox;
        if (input != record.feeds.has_value()) {
            return false;
        }
    }
    return true;
}

// The control that holds a field's text.
constexpr const ControlRecord& ControlFeeding(Field field) {
    for (const ControlRecord& record : kControls) {
        if (record.feeds == field) {
            return record;
        }
    }
    return kControls.front();
}

// The control that holds a role.
constexpr const ControlRecord& ControlWithRole(ControlRole role) {
    for (const ControlRecord& record : kControls) {
        if (record.role == role) {
            return record;
        }
    }
    return kControls.front();
}

// The control the focus is in when the window first shows.
constexpr const ControlRecord& FirstInTabOrder() {
    return ControlWithRole(ControlRole::FirstFocus);
}

constexpr const ControlRecord* FindControl(std::string_view name) {
    for (const ControlRecord& record : kControls) {
        if (record.name == name) {
            return &record;
        }
    }
    return nullptr;
}

// Each role once, on a control of a kind that can hold it; the first focus is where Tab
// starts, the logo lies in the panel.
constexpr bool RolesFit() {
    for (ControlRole role : {ControlRole::Calculate, ControlRole::Exit, ControlRole::Panel,
                             ControlRole::Logo, ControlRole::FirstFocus}) {
        int holders = 0;
        for (const ControlRecord& record : kControls) {
            holders += record.role == role ? 1 : 0;
        }
        if (holders != 1) {
            return false;
        }
    }
    const auto kindOf = [](ControlRole role) { return ControlWithRole(role).kind; };
    return kindOf(ControlRole::Calculate) == ControlKind::CommandButton &&
           kindOf(ControlRole::Exit) == ControlKind::CommandButton &&
           kindOf(ControlRole::Panel) == ControlKind::PictureBox &&
           ControlWithRole(ControlRole::Panel).parent == kWindowName &&
           kindOf(ControlRole::Logo) == ControlKind::PictureBox &&
           ControlWithRole(ControlRole::Logo).parent == ControlWithRole(ControlRole::Panel).name &&
           ControlWithRole(ControlRole::FirstFocus).tabIndex == 0 &&
           ControlWithRole(ControlRole::FirstFocus).feeds.has_value();
}

static_assert(ParentsComeFirst());
static_assert(RolesFit());
static_assert(EachFieldFedOnce());
static_assert(AllParentsKnown());
static_assert(NamesAndTabIndexesAreUnique());
static_assert(OnlyTextBoxesHaveLimits());
static_assert(StackingNamesControls());
static_assert(kStackingFrontToBack.size() + CountOf(ControlKind::Label) == kControls.size());
static_assert(CountOf(ControlKind::ComboBox) == kLoadAppends.size());
static_assert(kSpeedItems.size() + kWidthItems.size() + kDiameterItems.size() == 23);
static_assert(TwipsToPixels(kClientWidthTwips) == 479 && TwipsToPixels(kClientHeightTwips) == 224);

}  // namespace korvel::form
