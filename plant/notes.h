// What a row's notes say about its fields and its outcome, and the texts they show.
#pragma once

#include <string>
#include <string_view>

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

// "speed: "1,6" is not wholly a number, read as 1" and the like, for the notes column and
// single-conveyor mode; empty when the text reads whole.
std::string ReadingNote(const FieldRecord& field, std::string_view text);

// Appends the notes on implausible sizes ("length under 1 m ...") and, with `rating`, on an
// empty motor_rating_kw, each after "; " when `notes` is not empty. `inputs` are those of
// `texts`; `calculation` is Calculate(texts).
void AppendOutcomeNotes(std::string& notes, const InputTexts& texts, const ConveyorInputs& inputs,
                        const Calculation& calculation, bool rating);

// Appends a note to a row's notes, "; " between two.
void AppendNote(std::string& notes, std::string_view note);

// Notes are joined with this.
inline constexpr std::string_view kNoteSeparator = "; ";

}  // namespace korvel::plant
