// 计算书: the calculation sheet of one conveyor, one A4 page that a checker signs, as HTML.
// Made from the same calculation and working as korvel-calc's output and --explain, with no
// file, clock or platform call, so that korvel-calc, the page and the desktop windows give
// the same bytes for the same conveyors and options.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/calculation.h"
#include "calc/fields.h"
#include "calc/inputs.h"

namespace korvel::plant {

// The three boxes at the foot of a sheet, in this order.
inline constexpr std::array<std::string_view, 3> kSignatureRoles = {"设计", "校核", "审核"};

struct Signature {
    std::string name;
    std::string date;
};

// What the user gives for every sheet of a run. Texts are UTF-8; any may be empty.
struct SheetOptions {
    std::string project{};
    std::string date{};  // the sheets' date as it is to be printed; front ends give today's
    // 储备系数, the factor on P that the chosen motor must cover; none leaves the motor open.
    std::optional<double> margin{};
    std::array<Signature, kSignatureRoles.size()> signatures{};  // 设计, 校核, 审核
};

// The margins a sheet accepts: below 1 would choose a motor smaller than P, and above 3 is
// no margin but a slip (a percentage typed as 20 for 1.2).
inline constexpr double kLeastMargin = 1.0;
inline constexpr double kGreatestMargin = 3.0;

// A margin as typed ("1.2"): the number, or why it is none (Chinese, then English).
struct MarginReading {
    std::optional<double> margin{};
    std::string fault;
};
MarginReading ReadMargin(std::string_view text);

// One conveyor for its sheet.
struct SheetConveyor {
    std::string number;  // 编号 / 位号 / 序号, as in the list or given
    std::string name;    // 名称 / 设备名称
    // By field (calc/fields.h's order): the text as the list or the user gave it, and as the
    // calculation read it (a metres column's value made millimetres).
    std::array<std::string, kFields.size()> typed;
    std::array<std::string, kFields.size()> texts;
    // The row's notes, each after its level's label, the warnings first.
    std::vector<std::string> notes;
};

// Whether a plant-list row with this outcome gets a sheet: a result, or a limit rule's
// message with its rule. An empty field or a number out of range leaves nothing for a
// checker to sign: the list says what to mend.
constexpr bool GetsSheet(OutcomeKind kind) {
    return kind == OutcomeKind::Result || kind == OutcomeKind::Limit;
}

// The header names of a list's number and name columns: the first column named one of these
// (blanks around it aside), in this order of preference.
inline constexpr std::array<std::string_view, 4> kNumberColumns = {"编号", "设备编号", "位号",
                                                                   "序号"};
inline constexpr std::array<std::string_view, 2> kNameColumns = {"名称", "设备名称"};

// The place of the number and the name column among a header's names; none when absent.
struct IdentityColumns {
    std::optional<std::size_t> number;
    std::optional<std::size_t> name;
};
IdentityColumns FindIdentityColumns(const std::vector<std::string>& names);

// The sheets of a run, numbered "n / N" once the last is in.
class SheetBook {
  public:
    explicit SheetBook(SheetOptions options) : options_(std::move(options)) {}

    void Add(SheetConveyor conveyor) { conveyors_.push_back(std::move(conveyor)); }
    std::size_t size() const { return conveyors_.size(); }

    // The sheets as a whole HTML document, self-contained, one A4 page each.
    std::string Document() const;
    // Its parts, for a page that prints the sheets within itself: the style sheet (every rule
    // under .korvel-sheets, and the A4 page) and the sheets in their .korvel-sheets element.
    static std::string_view Style();
    std::string Body() const;

  private:
    SheetOptions options_;
    std::vector<SheetConveyor> conveyors_;
};

// One conveyor given as the window takes it (korvel-calc's options, the dialog's fields):
// its typed texts are its texts, its notes those of single-conveyor mode.
SheetConveyor ConveyorOfTexts(const InputTexts& texts, std::string number, std::string name);

}  // namespace korvel::plant
