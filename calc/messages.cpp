/*
 * Builds the panel outcome for a message without a limit rule, with every layout value taken from
 * its kMessages entry.
 */
#include "calc/messages.h"

#include <string>

namespace korvel {

PanelOutcome MessageOutcome(MessageId id) {
    const Message& message = MessageOf(id);
    return MessageOutcome(message.fontSize, message.fontFace, message.emptyLines,
                          std::string(message.text), message.indent);
}

}  // namespace korvel
