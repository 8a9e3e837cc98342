// The window's texts for the editor's messages.
#pragma once

#include <cstddef>

#include "editor/session.h"

// Room for the longest text (about 250 bytes) around the longest names.
inline constexpr std::size_t kMessageTextSize = 3 * kVocabularyRowSize + 512;

// The message as the player reads it, in Shift-JIS.
void MessageText(const Message& message, char* text, std::size_t size);
