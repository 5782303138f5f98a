// The line reading shared by the text-driven data tools (art and sound builders): words split on
// blanks, double-quoted words that keep their blanks, '#' comments, key=value words and numbers.
#pragma once

#include <string>
#include <vector>

// The words of one line. A word that begins with '#' outside quotes ends the line, so "#ff8800"
// inside a key=value word is not a comment. A quoted part keeps its blanks; \" and \\ stand for
// " and \ inside it. False with a reason for an unclosed quote.
bool SplitSourceLine(const std::string& line, std::vector<std::string>* words, std::string* error);

// The lines of a text, without their line ends (a "\r" before a "\n" is dropped).
std::vector<std::string> SourceLines(const std::string& text);

// "key=value" with a key of letters, digits and '_'; false for anything else.
bool SplitKeyValue(const std::string& word, std::string* key, std::string* value);

// A finite number in the C locale, the whole text; false otherwise.
bool ParseNumber(const std::string& text, double* value);

// True for a file name that stays inside its folder: not empty, not absolute, no "\\" or ':', no
// "." or ".." part and no empty part ("a/b.png" yes, "../x", "/x", "a//b" no).
bool IsSafeRelativeName(const std::string& name);
