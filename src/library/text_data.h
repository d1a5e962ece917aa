// The built-in greeting paragraphs and tune comments, as plain ASCII lines.
#pragma once

extern const char* const greetingTexts[11];
extern const char* const commentTexts[30];
