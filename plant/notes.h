// What a row's notes say about its fields and its outcome, and the texts they show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calc/calculation.h"
#include "calc/fields.h"
#include "calc/inputs.h"

namespace korvel::plant {

// Whether a field's text is a number and nothing else, blanks around it aside: then the
// calculation's reading of it (the number it begins with) loses nothing.
bool IsWhollyNumber(std::string_view text);

// Whether a text holds a character that shows as nothing or as a blank without being one
// to the number reader: a zero-width space, a byte-order mark, a no-break space, ...
bool HoldsInvisible(std::string_view text);

// A field's text for a one-line message: control characters written "\x01", invisible
// characters "\u200B", and a long text cut (at a character boundary) with "..." after it.
std::string Shown(std::string_view text);

// The number the calculation reads from a text, shortest round-trip form.
std::string NumberRead(std::string_view text);

// The text of a value in metres as the same value in millimetres: its decimal point moved
// three places ("1.25" is "1250", "5e1" is "5e4"), never a multiplication, so that it reads
// as exactly the value typed in millimetres. Whatever follows the number is dropped (the
// calculation does not read it); a text that does not begin with a number stays as it is.
std::string MetresToMillimetres(std::string_view text);

// How much a note weighs. A warning says that a figure may be wrong: a field read only in
// part, an invisible character, a size no conveyor of this kind has, a value that looks typed
// in the wrong unit, a figure a checker would not expect. Info is the routine: a value
// converted from metres, why a working column is empty.
enum class NoteLevel { Warning, Info };

// What the notes column and single-conveyor mode put before each level's notes.
inline constexpr std::string_view kWarningLabel = "【警告】";
inline constexpr std::string_view kInfoLabel = "【提示】";
// Notes of one level are joined with this.
inline constexpr std::string_view kNoteSeparator = "; ";

// The notes on one conveyor, each in Chinese and then in English ("带速“1,6”不全是数字，按 1
// 计 / speed: "1,6" is not wholly a number, read as 1"), kept by level so that the warnings
// come first whatever order they were found in.
class RowNotes {
  public:
    void Clear();
    void Add(NoteLevel level, std::string_view chinese, std::string_view english);

    std::size_t warnings() const { return warnings_.size(); }
    std::size_t infos() const { return infos_.size(); }

    // The notes column: "【警告】a; b; 【提示】c", the info notes only `withInfo`.
    void AppendCell(std::string& out, bool withInfo) const;
    // One line per note, each after its level's label, warnings first.
    std::vector<std::string> Lines(bool withInfo) const;

  private:
    std::vector<std::string> warnings_;
    std::vector<std::string> infos_;
};

// A field whose text is not wholly a number: a warning, with the number it is read as.
// Nothing when the text reads whole or is empty.
void AddReadingNote(RowNotes& notes, const FieldRecord& field, std::string_view text);

// A value in metres taken as millimetres: info.
void AddMetresNote(RowNotes& notes, const FieldRecord& field, std::string_view text,
                   std::string_view millimetres);

// Sizes beyond a belt conveyor driven by one motorised pulley, and the figures a checker
// would not expect; with `rating`, why motor_rating_kw is empty. `inputs` are those of
// `texts`; `calculation` is Calculate(texts).
void AddOutcomeNotes(RowNotes& notes, const InputTexts& texts, const ConveyorInputs& inputs,
                     const Calculation& calculation, bool rating);

// The bounds of the plausibility warnings, in the calculation's units (m, kW). A length
// beyond one band's width past the start of the length-coefficient table's last band (900 m
// and up, after bands of 100 m): 1000 m. A lift beyond what the longest of those conveyors
// rises at the steepest a troughed belt climbs (about 18°): 300 m either way. A power beyond
// the largest output of the motor series (315 kW).
float LongestPlausibleLength();
inline constexpr float kHighestPlausibleLift = 300;

}  // namespace korvel::plant
