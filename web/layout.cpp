// Writes the description of the dialog (form/) as JSON for the web page's build: each
// control's name, kind, parent, place and size in CSS pixels (twips / 15, as the window rounds
// them), caption, tab index, length limit, the field it feeds, the label that captions it, its
// text colour and its role; the stacking order, the combo boxes' lists, the calculation's six
// fields (calc/fields.h) in their order, each with the control that holds it; the control of
// each role; the invisible characters a field drops; the panel's colours and the controls'
// font. The page is laid out from this at build time, so form/ stays the one place where any
// of it is written; form/ is plain C++, so this tool needs no toolkit.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "calc/characters.h"
#include "form/control_table.h"
#include "form/panel.h"

namespace {

using korvel::form::ControlKind;
using korvel::form::ControlRole;
using korvel::form::TwipsToPixels;

std::string_view KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::PictureBox:
            return "picture";
        case ControlKind::CommandButton:
            return "button";
        case ControlKind::Frame:
            return "frame";
        case ControlKind::ComboBox:
            return "combo";
        case ControlKind::TextBox:
            return "text";
        case ControlKind::Label:
            return "label";
    }
    return "label";
}

// A JSON string: the table's texts are UTF-8 and pass through; quotes, backslashes and
// control characters are escaped.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string QuotedList(const std::string_view* items, std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        out += (i > 0 ? ", " : "") + Quoted(items[i]);
    }
    return out + "]";
}

std::string Colour(const std::optional<korvel::form::Rgb>& colour) {
    if (!colour) {
        return "null";
    }
    return "[" + std::to_string(colour->red) + ", " + std::to_string(colour->green) + ", " +
           std::to_string(colour->blue) + "]";
}

std::string_view RoleName(ControlRole role) {
    switch (role) {
        case ControlRole::None:
            return "";
        case ControlRole::Calculate:
            return "calculate";
        case ControlRole::Exit:
            return "exit";
        case ControlRole::Panel:
            return "panel";
        case ControlRole::Logo:
            return "logo";
        case ControlRole::FirstFocus:
            return "firstFocus";
    }
    return "";
}

std::string Colour(const korvel::form::Rgb& colour) {
    return Colour(std::optional<korvel::form::Rgb>(colour));
}

std::string FieldName(const std::optional<korvel::Field>& field) {
    return field ? Quoted(korvel::FieldOf(*field).name) : std::string("null");
}

}  // namespace

int main() {
    namespace form = korvel::form;
    std::string json = "{\n";
    json += "  \"name\": " + Quoted(form::kWindowName) + ",\n";
    json += "  \"title\": " + Quoted(form::kWindowTitle) + ",\n";
    json += "  \"width\": " + std::to_string(TwipsToPixels(form::kClientWidthTwips)) + ",\n";
    json += "  \"height\": " + std::to_string(TwipsToPixels(form::kClientHeightTwips)) + ",\n";
    json += "  \"controls\": [\n";
    for (std::size_t i = 0; i < form::kControls.size(); ++i) {
        const form::ControlRecord& c = form::kControls[i];
        json += "    {\"name\": " + Quoted(c.name) + ", \"kind\": " + Quoted(KindName(c.kind)) +
                ", \"parent\": " + Quoted(c.parent) +
                ", \"left\": " + std::to_string(TwipsToPixels(c.left)) +
                ", \"top\": " + std::to_string(TwipsToPixels(c.top)) +
                ", \"width\": " + std::to_string(TwipsToPixels(c.width)) +
                ", \"height\": " + std::to_string(TwipsToPixels(c.height)) +
                ", \"text\": " + Quoted(c.text) + ", \"tabIndex\": " + std::to_string(c.tabIndex) +
                ", \"maxLength\": " + std::to_string(c.maxLength) +
                ", \"feeds\": " + FieldName(c.feeds) +
                ", \"captionedBy\": " + (c.captionedBy.empty() ? "null" : Quoted(c.captionedBy)) +
                ", \"textColour\": " + Colour(c.textColour) +
                ", \"role\": " + (c.role == ControlRole::None ? "null" : Quoted(RoleName(c.role))) +
                "}";
        json += i + 1 < form::kControls.size() ? ",\n" : "\n";
    }
    json += "  ],\n  \"stackingFrontToBack\": " +
            QuotedList(form::kStackingFrontToBack.data(), form::kStackingFrontToBack.size()) +
            ",\n";
    json += "  \"lists\": {";
    for (std::size_t i = 0; i < form::kLoadAppends.size(); ++i) {
        const form::ItemList& list = form::kLoadAppends[i];
        json +=
            (i > 0 ? ", " : "") + Quoted(list.combo) + ": " + QuotedList(list.items, list.count);
    }
    json += "},\n  \"fields\": [\n";
    for (std::size_t i = 0; i < korvel::kFields.size(); ++i) {
        const korvel::FieldRecord& field = korvel::kFields[i];
        const form::ControlRecord& holder = form::ControlFeeding(field.field);
        json +=
            "    {\"name\": " + Quoted(field.name) + ", \"typedUnit\": " + Quoted(field.typedUnit) +
            ", \"caption\": " + Quoted(field.caption) + ", \"english\": " + Quoted(field.english) +
            ", \"control\": " + Quoted(holder.name) +
            ", \"captionedBy\": " + Quoted(holder.captionedBy) + "}";
        json += i + 1 < korvel::kFields.size() ? ",\n" : "\n";
    }
    json += "  ],\n  \"roles\": {";
    bool first = true;
    for (const form::ControlRecord& c : form::kControls) {
        if (c.role != ControlRole::None) {
            json += (first ? "" : ", ") + Quoted(RoleName(c.role)) + ": " + Quoted(c.name);
            first = false;
        }
    }
    // The code points as numbers: the page builds its pattern from them.
    json += "},\n  \"invisible\": [";
    for (std::size_t i = 0; i < korvel::kInvisibleFormatCharacters.size(); ++i) {
        const korvel::CodePointRange& range = korvel::kInvisibleFormatCharacters[i];
        json += (i > 0 ? ", [" : "[") + std::to_string(static_cast<unsigned>(range.first)) + ", " +
                std::to_string(static_cast<unsigned>(range.last)) + "]";
    }
    json += "],\n  \"panel\": {\"ground\": " + Colour(form::kPanelGround) +
            ", \"ink\": " + Colour(form::kPanelInk) + "},\n";
    json += "  \"controlsFont\": {\"face\": " + Quoted(form::kControlsFace) +
            ", \"points\": " + std::to_string(static_cast<int>(form::kControlsPointSize)) +
            "}\n}\n";
    return std::fputs(json.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
