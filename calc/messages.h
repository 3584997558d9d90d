// Every message the panel shows instead of a result, with the font and the place it is
// drawn in: the missing-parameters message, the texts of the limit rules, the faults of a
// calculation that cannot be carried out, and the window's own fault text. The limit rules
// name their message here; the batch tool and the working ask here for a message's text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calc/panel_outcome.h"

namespace korvel {

enum class MessageId : std::uint8_t {
    MissingParameters,
    WidthNotCovered,
    CapacityLimit,
    SpeedWithin2_5,
    SpeedWithin3_15,
    SpeedWithin4,
    SpeedWithin5,
    WidthAdvice,
    NotSupportedAtPresent,
    NotSupported,
    InputOutOfRange,
    ZeroSpeed,
    ResultOutOfRange,
    CalculationFault,
};

struct Message {
    MessageId id;
    // The line as drawn. For CapacityLimit only its beginning: the rule's limit and
    // kCapacityUnit follow it.
    std::string_view text;
    float fontSize;  // points; a limit rule's own size takes its place
    std::string_view fontFace;
    int emptyLines;  // above the text, in the message's own font
    int indent;
    std::string_view gloss;  // what the message says, in English
};

inline constexpr std::string_view kCapacityUnit = "T";

// The message texts and layouts: the first three from the calculation's own checks and the
// belt-conveyor limit table, the faults in the limit messages' layout, so that they read as
// one more reason why no result is given.
inline constexpr std::array<Message, 14> kMessages{{
    {MessageId::MissingParameters, "参数不全，请重输", 20, kFaceXingKai, 2, 1,
     "parameters incomplete, please enter them again"},
    {MessageId::WidthNotCovered, "此规格输未在内", 15, kFaceSongTi, 4, 0,
     "this belt width is not covered"},
    {MessageId::CapacityLimit, "此规格输送量不大于", 15, kFaceSongTi, 4, 0,
     "for this width and speed the capacity is at most the limit in t/h"},
    {MessageId::SpeedWithin2_5, "此规格带速应在2.5m/s内", 13, kFaceSongTi, 4, 0,
     "for this width the belt speed must stay within 2.5 m/s"},
    {MessageId::SpeedWithin3_15, "此规格带速应在3.15m/s内", 13, kFaceSongTi, 4, 0,
     "for this width the belt speed must stay within 3.15 m/s"},
    {MessageId::SpeedWithin4, "此规格带速应在4.0m/s内", 13, kFaceSongTi, 4, 0,
     "for this width the belt speed must stay within 4.0 m/s"},
    {MessageId::SpeedWithin5, "此规格带速应在5m/s内", 13, kFaceSongTi, 4, 0,
     "for this width the belt speed must stay within 5 m/s"},
    {MessageId::WidthAdvice, "你还是用带宽1400的吧", 15, kFaceSongTi, 4, 2,
     "better use the belt width 1400"},
    {MessageId::NotSupportedAtPresent, "此种规格，目前暂不支持了", 15, kFaceXingKai, 4, 0,
     "this combination is not supported at present"},
    {MessageId::NotSupported, "此种规格，目前暂不支持", 15, kFaceXingKai, 4, 0,
     "this width is not supported at present"},
    {MessageId::InputOutOfRange, "输入数值超出范围", 15, kFaceSongTi, 4, 0,
     "a number typed is beyond the range that can be computed with"},
    {MessageId::ZeroSpeed, "带速不能为零", 15, kFaceSongTi, 4, 0,
     "the belt speed must not be zero"},
    {MessageId::ResultOutOfRange, "计算结果超出范围", 15, kFaceSongTi, 4, 0,
     "a result is beyond the range the panel can show"},
    {MessageId::CalculationFault, "计算出错，请检查输入", 15, kFaceSongTi, 4, 0,
     "the calculation failed, please check the inputs"},
}};

constexpr bool ListedInIdOrder() {
    for (std::size_t i = 0; i < kMessages.size(); ++i) {
        if (static_cast<std::size_t>(kMessages[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(ListedInIdOrder(), "kMessages is indexed by MessageId");

constexpr const Message& MessageOf(MessageId id) {
    return kMessages[static_cast<std::size_t>(id)];
}

// The outcome of a message that no limit rule gives: its text in its own layout.
PanelOutcome MessageOutcome(MessageId id);

}  // namespace korvel
