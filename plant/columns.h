// The names a plant list's header may give the six input columns, as engineers write them:
// a base name and an optional unit, the unit in brackets (ASCII or full-width), or after "/"
// or "_"; blanks and the letter case of Latin letters do not count: "width", "Width (mm)",
// "带宽(mm)", "带宽（mm）", "length_m", "长度/m".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "calc/fields.h"

namespace korvel::plant {

// Names engineers give a column besides the field's own name and the window's caption.
struct Synonym {
    Field field;
    std::string_view name;
};
inline constexpr std::array<Synonym, 6> kSynonyms{{
    {Field::Diameter, "滚筒直径"},
    {Field::Diameter, "滚筒"},
    {Field::Length, "长度"},
    {Field::Length, "水平长度"},
    {Field::Length, "水平投影长度"},
    {Field::Capacity, "运量"},
}};

// What a header field says. `scale` is the power of ten that takes a value in the column's
// unit to the unit the window types: 3 for metres in a millimetre field, else 0.
struct ColumnName {
    enum class Kind {
        Other,    // no input column: a name, a note, anything of the user's own
        Input,    // `field`, in a unit it accepts (or none given)
        BadUnit,  // `field`, in a unit it does not accept: `message` says which it does
    };
    Kind kind = Kind::Other;
    const FieldRecord* field = nullptr;
    int scale = 0;
    std::string message;
};

ColumnName ReadColumnName(std::string_view name);

// "width, 带宽": the base names of a field, for messages.
std::string BaseNames(const FieldRecord& field);
// "mm or m": the units a field's column accepts.
std::string AcceptedUnits(const FieldRecord& field);

}  // namespace korvel::plant
