// What the result panel is told to draw for one calculation: a font and a list of lines.
// It carries no geometry and no colours; how it is drawn belongs to the window.
//
// Texts and lines are held inline, not on the heap: every outcome the calculation builds
// is a handful of short lines, and a plant list builds a million of them.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "calc/numbers.h"

namespace korvel {

// The two face names the panel asks for. The window maps them to installed fonts.
inline constexpr std::string_view kFaceSongTi = "宋体";
inline constexpr std::string_view kFaceXingKai = "华文行楷";

// The UTF-8 text of one line, up to kCapacity bytes: a line longer than that would run
// far past the panel's right edge, where it is cut off anyway. A longer text is cut at a
// character boundary, never inside a character.
class StepText {
  public:
    static constexpr std::size_t kCapacity = 63;

    StepText() = default;
    StepText(std::string_view text) { assign(text); }  // NOLINT: a text is a text
    StepText(const char* text) : StepText(std::string_view(text)) {}
    StepText(const std::string& text) : StepText(std::string_view(text)) {}

    std::string_view view() const { return {data_.data(), size_}; }
    operator std::string_view() const { return view(); }          // NOLINT
    operator std::string() const { return std::string(view()); }  // NOLINT
    const char* data() const { return data_.data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }

    // Appends what fits, again cut at a character boundary.
    StepText& append(std::string_view text) {
        std::size_t count = text.size();
        if (count > kCapacity - size_) {
            count = FittingPrefix(text, kCapacity - size_);
        }
        if (count != 0) {  // an empty view may hold a null pointer, which memcpy must not get
            std::memcpy(data_.data() + size_, text.data(), count);
        }
        size_ = static_cast<std::uint8_t>(size_ + count);
        return *this;
    }

    // A literal: its length is known at compile time, so the copy becomes a few moves.
    template <std::size_t N>
    StepText& append(const char (&literal)[N]) {
        constexpr std::size_t count = N - 1;
        if (count > kCapacity - size_) {
            return append(std::string_view(literal, count));
        }
        std::memcpy(data_.data() + size_, literal, count);
        size_ = static_cast<std::uint8_t>(size_ + count);
        return *this;
    }

    // What `write(char* out) -> char* end` writes, at most kMaxNumberChars characters:
    // a number written straight into the line when there is room for it.
    template <typename Writer>
    StepText& appendWritten(Writer write) {
        if (kMaxNumberChars > kCapacity - size_) {
            return append(NumberText::Written(write).view());
        }
        const char* end = write(data_.data() + size_);
        size_ = static_cast<std::uint8_t>(end - data_.data());
        return *this;
    }

    // With any text: another StepText, a std::string, a literal or a view.
    template <typename Text>
    requires std::convertible_to<const Text&, std::string_view>
    friend bool operator==(const StepText& a, const Text& b) {
        return a.view() == std::string_view(b);
    }

  private:
    // How many bytes of text fit in room without splitting a character.
    static std::size_t FittingPrefix(std::string_view text, std::size_t room);

    void assign(std::string_view text) {
        size_ = 0;
        append(text);
    }

    std::array<char, kCapacity> data_;  // only the first size_ bytes are meaningful
    std::uint8_t size_ = 0;
};

enum class StepKind : std::uint8_t { EmptyLine, TextLine };

// One line of an outcome; every step ends its line.
struct PrintStep {
    StepKind kind = StepKind::EmptyLine;
    StepText text;   // only for TextLine
    int indent = 0;  // indent item in front of the text: 0 none, else 1 or 2

    friend bool operator==(const PrintStep&, const PrintStep&) = default;
};

// The steps of an outcome in drawing order, up to kCapacity: more lines than any panel
// shows at the smallest size used. Steps beyond that lie below the bottom edge, where
// they would be cut off, so push_back drops them.
class StepList {
  public:
    static constexpr std::size_t kCapacity = 12;

    StepList() = default;
    StepList(std::initializer_list<PrintStep> steps) {
        for (const PrintStep& step : steps) {
            push_back(step);
        }
    }

    void push_back(const PrintStep& step) {
        if (size_ < kCapacity) {
            items_[size_++] = step;
        }
    }
    void clear() { size_ = 0; }

    // Builders that write the new step in place: copying a step whose text was just
    // written byte by byte stalls the processor far longer than writing it.
    void AddEmptyLines(std::size_t count) {
        for (; count > 0 && size_ < kCapacity; --count) {
            PrintStep& step = items_[size_++];
            step.kind = StepKind::EmptyLine;
            step.text.clear();
            step.indent = 0;
        }
    }
    // The text of a new text line, to be filled by the caller. When the list is full the
    // line lands in a scratch step that is never listed.
    StepText& AddTextLine(int indent) {
        PrintStep& step = size_ < kCapacity ? items_[size_++] : overflow_;
        step.kind = StepKind::TextLine;
        step.text.clear();
        step.indent = indent;
        return step.text;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const PrintStep& operator[](std::size_t i) const { return items_[i]; }
    PrintStep& operator[](std::size_t i) { return items_[i]; }
    const PrintStep& back() const { return items_[size_ - 1]; }
    const PrintStep* begin() const { return items_.data(); }
    const PrintStep* end() const { return items_.data() + size_; }

    friend bool operator==(const StepList& a, const StepList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    std::array<PrintStep, kCapacity> items_;  // only the first size_ are meaningful
    std::size_t size_ = 0;
    PrintStep overflow_;
};

struct PanelOutcome {
    float fontSize = 10;
    std::string_view fontFace = kFaceSongTi;
    StepList steps;

    friend bool operator==(const PanelOutcome&, const PanelOutcome&) = default;
};

// A message outcome: `emptyLines` empty lines, then the message on the next line.
PanelOutcome MessageOutcome(float fontSize, std::string_view fontFace, int emptyLines,
                            std::string_view text, int indent);

}  // namespace korvel
