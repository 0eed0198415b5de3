#pragma once
// One line of editable text: UTF-8, a caret and a selection, the editing keys of a text field.
// Offsets are bytes and always lie on character starts, so an edit never splits a character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nubo {

std::string Utf8Of(uint32_t codePoint);  // empty for surrogates and values past U+10FFFF
size_t Utf8Length(std::string_view s);   // characters
// Texts stored in the 8-bit files (library file, mixes) are Latin-1; what is already valid UTF-8
// passes unchanged, so a text read back from such a file shows as it was typed.
std::string Latin1ToUtf8(std::string_view s);
// The 8-bit form of typed text: characters up to U+00FF become their Latin-1 byte, others
// `replacement`; control characters and invalid bytes are dropped.
std::string Utf8ToLatin1(std::string_view s, char replacement = '?');

class TextEdit {
public:
    size_t MaxChars = 0;  // 0: no limit

    const std::string& Text() const { return text_; }
    size_t Caret() const { return caret_; }
    size_t Anchor() const { return anchor_; }
    bool HasSelection() const { return caret_ != anchor_; }
    size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    std::string Selected() const { return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }

    void SetText(std::string_view utf8);  // caret at the end, nothing selected
    void SelectAll();
    void SetCaret(size_t offset, bool extend);  // snapped back to a character start
    // Replaces the selection by text (line breaks and control characters dropped), cut to MaxChars.
    void Insert(std::string_view utf8);
    void Backspace();
    void Delete();
    void Left(bool extend);
    void Right(bool extend);
    void Home(bool extend) { SetCaret(0, extend); }
    void End(bool extend) { SetCaret(text_.size(), extend); }

private:
    void removeSelection();
    size_t prev(size_t i) const;
    size_t next(size_t i) const;

    std::string text_;
    size_t caret_ = 0, anchor_ = 0;
};

}  // namespace nubo
