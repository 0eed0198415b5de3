#pragma once
// Modal forms: labels, text fields, check boxes and buttons, laid out in twips as the forms were
// designed (15 twips to a pixel at 96 dpi; the window scales them with the layout). Focus moves
// in the order of the items with Tab; Return presses the focused button, else the default one;
// Escape presses the cancel button.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/text_edit.h"

namespace nubo {

enum class FormItemKind { Label, TextField, CheckBox, Button };

struct FormItem {
    FormItemKind Kind = FormItemKind::Label;
    std::string Name;                // the control's name ("Text1", "ok")
    int X = 0, Y = 0, W = 0, H = 0;  // twips; a centred label's X is its centre, W 0 its text's width
    std::string Caption;             // labels, check boxes, buttons (UTF-8)
    TextEdit Edit;                   // text fields
    bool Checked = false;            // check boxes
    bool Bold = false, Centred = false, Small = false;
    bool Default = false, Cancel = false;  // buttons
};

// An item at its place in twips; the caption is a text of the 8-bit text table.
inline FormItem MakeFormItem(FormItemKind kind, const char* name, int x, int y, int w, int h,
                             std::string_view caption) {
    FormItem it;
    it.Kind = kind;
    it.Name = name;
    it.X = x;
    it.Y = y;
    it.W = w;
    it.H = h;
    it.Caption = Latin1ToUtf8(caption);
    return it;
}

struct Form {
    std::string Name;      // "Msg", "nbhelp"
    std::string Caption;   // the title bar; none when empty
    int W = 0, H = 0;      // twips, inside the border
    std::string FontName = "Arial";
    double FontPoints = 8.25;
    std::vector<FormItem> Items;
    // A check box changed (by the pointer or the space bar).
    std::function<void(Form&, int item)> OnCheck;

    int Find(std::string_view name) const {
        for (size_t i = 0; i < Items.size(); ++i)
            if (Items[i].Name == name) return int(i);
        return -1;
    }
    FormItem& Item(std::string_view name) { return Items.at(size_t(Find(name))); }
    // What a click on a check box does.
    void Toggle(int item) {
        Items.at(size_t(item)).Checked = !Items[size_t(item)].Checked;
        if (OnCheck) OnCheck(*this, item);
    }
    int CancelButton() const {
        for (size_t i = 0; i < Items.size(); ++i)
            if (Items[i].Kind == FormItemKind::Button && Items[i].Cancel) return int(i);
        return -1;
    }
};

}  // namespace nubo
