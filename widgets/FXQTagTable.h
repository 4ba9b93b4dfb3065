// The tag table of the mark-up text view: the set of words that make an angle-bracket sequence a
// tag. A sequence whose name (the text after '<' up to the first blank or the '>') is not in the
// table is ordinary text. The text view's source file fills the table before main runs and empties
// it at exit; in between it is only read.
#pragma once

#include <set>
#include <string>

// Compared code unit by code unit.
using FXQTagTable = std::set<std::u16string>;

// The tag words of the mark-up, in the order the table is filled: the alignments with their short
// forms and closing forms, bold, indent, link, nowrap, hotkey, tabpoint and tab.
extern const char* const markupTagWords[];
// How many words markupTagWords holds (a null pointer ends the array as well).
constexpr int MARKUP_TAG_WORD_COUNT = 31;

// Empties the set, then enters every word of markupTagWords.
void initTagTable(FXQTagTable& table);

// The text view's table: markupTagWords and "lt", the tag that writes a literal '<' (so that
// escapeMarkup can put any outside text into mark-up).
const FXQTagTable& markupTagTable();
// Whether the name (n UTF-16 units) is in the text view's table.
bool isMarkupTag(const char16_t* name, int n);
