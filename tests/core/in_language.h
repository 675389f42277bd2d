#pragma once

// The language of the texts a test compares. Every core test starts in German, the
// program's own language (german_first.cpp), whatever locale the tests run in; a test
// of English texts switches for its own scope.

#include "language/language.h"

namespace kallistor::test {

// English (or German) until the end of the scope, then German again. english_found()
// is false when the build's English catalog was not found: the texts stay German.
class InLanguage {
public:
    explicit InLanguage(Language language) : found_(use_language(language)) {}
    ~InLanguage() { use_language(Language::german); }
    InLanguage(const InLanguage &) = delete;
    InLanguage &operator=(const InLanguage &) = delete;

    [[nodiscard]] bool found() const { return found_; }

private:
    bool found_;
};

} // namespace kallistor::test
