// Writes the window's control table as JSON for the web page's build: each control's name,
// kind, parent, place and size in CSS pixels (twips / 15, as the window rounds them),
// caption, tab index, length limit, the field it feeds, the label that captions it and its
// text colour; the stacking order, the combo boxes' lists, and the calculation's six fields
// (calc/fields.h) in their order, each with the control that holds it.
// The page is laid out from this at build time, so the window's table stays the one place
// where a control's place is written; the table is plain C++, so this tool needs no Qt.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "ui/control_table.h"

namespace {

using korvel::ui::ControlKind;
using korvel::ui::TwipsToPixels;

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

std::string Colour(const std::optional<korvel::ui::Rgb>& colour) {
    if (!colour) {
        return "null";
    }
    return "[" + std::to_string(colour->red) + ", " + std::to_string(colour->green) + ", " +
           std::to_string(colour->blue) + "]";
}

std::string FieldName(const std::optional<korvel::Field>& field) {
    return field ? Quoted(korvel::FieldOf(*field).name) : std::string("null");
}

}  // namespace

int main() {
    namespace ui = korvel::ui;
    std::string json = "{\n";
    json += "  \"name\": " + Quoted(ui::kWindowName) + ",\n";
    json += "  \"title\": " + Quoted(ui::kWindowTitle) + ",\n";
    json += "  \"width\": " + std::to_string(TwipsToPixels(ui::kClientWidthTwips)) + ",\n";
    json += "  \"height\": " + std::to_string(TwipsToPixels(ui::kClientHeightTwips)) + ",\n";
    json += "  \"controls\": [\n";
    for (std::size_t i = 0; i < ui::kControls.size(); ++i) {
        const ui::ControlRecord& c = ui::kControls[i];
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
                ", \"textColour\": " + Colour(c.textColour) + "}";
        json += i + 1 < ui::kControls.size() ? ",\n" : "\n";
    }
    json += "  ],\n  \"stackingFrontToBack\": " +
            QuotedList(ui::kStackingFrontToBack.data(), ui::kStackingFrontToBack.size()) + ",\n";
    json += "  \"lists\": {";
    for (std::size_t i = 0; i < ui::kLoadAppends.size(); ++i) {
        const ui::ItemList& list = ui::kLoadAppends[i];
        json +=
            (i > 0 ? ", " : "") + Quoted(list.combo) + ": " + QuotedList(list.items, list.count);
    }
    json += "},\n  \"fields\": [\n";
    for (std::size_t i = 0; i < korvel::kFields.size(); ++i) {
        const korvel::FieldRecord& field = korvel::kFields[i];
        const ui::ControlRecord& holder = ui::ControlFeeding(field.field);
        json +=
            "    {\"name\": " + Quoted(field.name) + ", \"typedUnit\": " + Quoted(field.typedUnit) +
            ", \"caption\": " + Quoted(field.caption) + ", \"english\": " + Quoted(field.english) +
            ", \"control\": " + Quoted(holder.name) +
            ", \"captionedBy\": " + Quoted(holder.captionedBy) + "}";
        json += i + 1 < korvel::kFields.size() ? ",\n" : "\n";
    }
    json += "  ]\n}\n";
    return std::fputs(json.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
