// The language of a pellam-cli run, for the texts it says of its own.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/messages.h"

namespace pellam {

// Set once from --lang, before any unit's thread starts; read only afterwards.
void UseJapanese(bool japanese);
const MessageTexts& CliTexts();
// Text `id` in the run's language.
std::string Say(TextId id, std::initializer_list<std::string> arguments = {});
// Columns `text` takes on a terminal: two for each wide (East Asian) character.
std::size_t TerminalWidth(std::string_view text);

}  // namespace pellam
