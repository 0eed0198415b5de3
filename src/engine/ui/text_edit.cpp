/*
 * Keeps one line of UTF-8 text with a caret and an anchor as byte offsets, and converts between
 * code points, UTF-8 and Latin-1. The helpers in the anonymous namespace decode and check one
 * sequence at a time. Insert runs typed text through them, so the buffer holds only complete
 * characters that are not control characters. prev, next and SetCaret step over continuation
 * bytes. Every edit goes through removeSelection, which deletes the span between caret and anchor
 * and moves both to its start.
 */
#include "engine/ui/text_edit.h"

namespace nubo {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t sequenceAt(std::string_view s, size_t i, uint32_t* cp = nullptr) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length. For example, C3 A9 gives n=2, and the loop
    // below builds v = (0x03 << 6) | 0x29 = 0xE9.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    uint32_t v = n == 1 ? c : n == 2 ? c & 0x1Fu : n == 3 ? c & 0x0Fu : c & 0x07u;
    for (size_t k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if (!isContinuation(d)) return 0;
        v = (v << 6) | (d & 0x3Fu);
    }
    // Overlong forms, surrogates and values past the last code point are not characters.
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length and rejects overlong forms. For example, C0 80 decodes to 0, which
    // is below 0x80, so the function returns 0.
    if (v < kMin[n] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return 0;
    if (cp) *cp = v;
    return n;
}

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = sequenceAt(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace

// For example, 0xE9 becomes C3 A9. A value above 0x10FFFF matches no branch and gives an empty
// string, the same as a surrogate.
std::string Utf8Of(uint32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c <= 0xDFFF) return {};
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// Counts every byte that is not a continuation byte. A stray or invalid byte therefore also counts
// as one character.
size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if (!isContinuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

std::string Latin1ToUtf8(std::string_view s) {
    // Any invalid sequence makes the whole text count as Latin-1. For example, in "caf\xE9" the
    // lone E9 is a three-byte lead with no continuation bytes, so each byte is mapped and E9
    // becomes C3 A9.
    if (validUtf8(s)) return std::string(s);
    std::string out;
    for (char c : s) out += Utf8Of(static_cast<unsigned char>(c));
    return out;
}

std::string Utf8ToLatin1(std::string_view s, char replacement) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        size_t n = sequenceAt(s, i, &cp);
        if (n == 0) {  // not UTF-8: skip the byte
            ++i;
            continue;
        }
        i += n;
        // Drops C0 controls, DEL and the C1 range 0x80–0x9F, the same set Insert drops.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) continue;
        out += cp <= 0xFF ? char(cp) : replacement;
    }
    return out;
}

size_t TextEdit::prev(size_t i) const {
    // At offset 0 the result stays 0, so Backspace at the start removes nothing.
    if (i == 0) return 0;
    --i;
    while (i > 0 && isContinuation(static_cast<unsigned char>(text_[i]))) --i;
    return i;
}

size_t TextEdit::next(size_t i) const {
    // At or past the end the result is the size, so Delete at the end removes nothing.
    if (i >= text_.size()) return text_.size();
    ++i;
    while (i < text_.size() && isContinuation(static_cast<unsigned char>(text_[i]))) ++i;
    return i;
}

void TextEdit::SetText(std::string_view utf8) {
    text_.clear();
    caret_ = anchor_ = 0;
    // Insert filters and cuts the new text and leaves the caret after it.
    Insert(utf8);
}

void TextEdit::SelectAll() {
    anchor_ = 0;
    caret_ = text_.size();
}

void TextEdit::SetCaret(size_t offset, bool extend) {
    // A clamped offset at the size is kept. Any offset inside a character moves back to that
    // character's lead byte.
    if (offset > text_.size()) offset = text_.size();
    while (offset > 0 && offset < text_.size() && isContinuation(static_cast<unsigned char>(text_[offset]))) --offset;
    caret_ = offset;
    if (!extend) anchor_ = caret_;
}

void TextEdit::removeSelection() {
    size_t a = SelectionStart(), b = SelectionEnd();
    text_.erase(a, b - a);
    caret_ = anchor_ = a;
}

void TextEdit::Insert(std::string_view utf8) {
    // The selection goes first. This way the MaxChars room counts the text without it, and the new
    // text lands at its start.
    removeSelection();
    std::string clean;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        size_t n = sequenceAt(utf8, i, &cp);
        if (n == 0) {
            ++i;
            continue;
        }
        if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) clean.append(utf8.substr(i, n));
        i += n;
    }
    if (MaxChars > 0) {
        // For example, with MaxChars 5, text "abc" and inserted text "déf", room is 2. The loop
        // takes "d" (1 byte) and "é" (2 bytes), so cut is 3 and "f" is dropped.
        size_t room = MaxChars > Utf8Length(text_) ? MaxChars - Utf8Length(text_) : 0;
        size_t cut = 0, chars = 0;
        while (cut < clean.size() && chars < room) {
            // clean holds only valid sequences, so this step always advances.
            cut += sequenceAt(clean, cut);
            ++chars;
        }
        clean.resize(cut);
    }
    text_.insert(caret_, clean);
    caret_ = anchor_ = caret_ + clean.size();
}

void TextEdit::Backspace() {
    // With no selection, the anchor moves back one character, so removeSelection deletes just that
    // character.
    if (!HasSelection()) anchor_ = prev(caret_);
    removeSelection();
}

void TextEdit::Delete() {
    if (!HasSelection()) anchor_ = next(caret_);
    removeSelection();
}

void TextEdit::Left(bool extend) {
    // With a selection and no extend, the caret goes to the selection's start without stepping any
    // further.
    if (HasSelection() && !extend) SetCaret(SelectionStart(), false);
    else SetCaret(prev(caret_), extend);
}

void TextEdit::Right(bool extend) {
    // With a selection and no extend, the caret goes to the selection's end.
    if (HasSelection() && !extend) SetCaret(SelectionEnd(), false);
    else SetCaret(next(caret_), extend);
}

}  // namespace nubo
