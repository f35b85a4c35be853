#pragma once

#include <string_view>

namespace zv::geo {

// Glob match of a whole text: "*" matches any run of bytes (empty included),
// "?" exactly one byte, every other byte only itself (case-sensitive). There is
// no escape character and no character class. No allocation, no state.
bool matchWildcard(std::string_view pattern, std::string_view text);

// Matches a name against a list of glob tokens separated by white space (and by
// ',' when commas is set). A token starting with '^' excludes. The last token
// that matches decides; an empty list selects nothing.
bool matchAttribPattern(std::string_view patterns, std::string_view name, bool commas);

// The separator test that every pattern evaluator cuts its tokens with: the C
// library's white-space test under the process's character locale.
bool isPatternSpace(char c);

// Whether every token of the pattern (cut at ASCII white space), after one
// optional '^' or '!', starts with an ASCII letter or '_': a pattern of names
// only, with no numbers or ranges.
bool patternNamesOnly(std::string_view pattern);

}  // namespace zv::geo
