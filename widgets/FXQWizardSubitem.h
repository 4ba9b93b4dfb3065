// Wizard subitems: each wraps one widget of a wizard page and binds it to a variable of the wizard
// through its data pointer (an FXint for most kinds, an FXWString for the text field). When the
// page is entered the subitem writes the variable into its widget; when the user changes the
// widget, the page has it read the widget into the variable. The widget exists only while the
// page is shown; the variable is the wizard's and never points into the page.
//
// A group of radio buttons shares one FXint: each button stands for the value of its subitem id.
#pragma once

#include "toolkit/FXSpinner.h"
#include "toolkit/FXWString.h"
#include "toolkit/fxdefs.h"

class FXComposite;
class FXIcon;
class FXObject;
class FXWindow;
class FXQTextView;
class FXQWizardBaseItem;

class FXQWizardBaseSubitem {
public:
    // id -1: numbered by the page after the item's highest id. data null: the item's variable.
    FXQWizardBaseSubitem(FXint id, const FXWString& caption, const FXWString& text, FXuint opts, void* data);
    virtual ~FXQWizardBaseSubitem() = default;
    FXQWizardBaseSubitem(const FXQWizardBaseSubitem&) = delete;
    FXQWizardBaseSubitem& operator=(const FXQWizardBaseSubitem&) = delete;

    // With a caption: a frame holding a label with it, which becomes the widget's parent.
    virtual FXComposite* createCaption(FXComposite* parent);
    // Makes the widget (target and id given by the page) and keeps it.
    virtual void createWidget(FXComposite* parent, FXObject* target, FXSelector id) = 0;
    virtual void widgetsDropped() {}
    // Reads the widget into the variable; true when the variable changed.
    virtual FXbool readWidget(void* data) { return FALSE; }
    virtual void writeWidget() {}
    // Called when the page is left: what the widget shows (a change without a notice, a value it
    // could not take) goes into the variable; a kind that can tell leaves alone a variable the
    // program changed since the widget was last written or read, so the newer value stays.
    virtual void saveWidget() { readWidget(nullptr); }
    // Called when the page is entered, before writeWidget.
    virtual void refresh() { writeWidget(); }
    virtual void enableWidget();
    virtual void disableWidget();
    // The subitem's description text.
    virtual FXWString getValueText() const { return text; }

    // The widget becomes the page's initial window.
    void setInitial() { initial = 1; }
    FXbool isInitial() const { return initial != 0; }
    FXint getId() const { return id; }
    void setId(FXint value) { id = value; }
    const FXWString& getCaption() const { return caption; }
    const FXWString& getText() const { return text; }
    FXuint getOptions() const { return options; }
    void* getData() const { return data; }
    void setData(void* variable) { data = variable; }
    // The widget while the page is shown; null otherwise.
    FXWindow* getWidget() const { return widget; }
    // Binds an existing widget again, or forgets it (null).
    void setWidget(FXWindow* w) { widget = w; }
    FXQWizardBaseSubitem* getNext() const { return next; }

protected:
    FXint id = -1;
    FXWString caption;
    FXWString text;
    FXWindow* widget = nullptr;
    FXuint options = 0;
    void* data = nullptr;
    FXuint captionOptions = 0x8408;
    FXuchar initial = 0;

private:
    friend class FXQWizardBaseItem;
    FXQWizardBaseSubitem* next = nullptr;
};

// A widget that holds an FXint (ID_GETINTVALUE / ID_SETINTVALUE).
class FXQWizardChoose : public FXQWizardBaseSubitem {
public:
    FXQWizardChoose(FXint id, const FXWString& caption, const FXWString& text, FXuint opts, FXint* data);
    FXbool readWidget(void* data) override;
    void writeWidget() override;
    void saveWidget() override;

protected:
    FXint* value() const { return static_cast<FXint*>(data); }
    // The widget and the variable agree now: remembers the variable's value.
    void noteAgreed();
    FXint agreed = 0;
    FXbool agreedKnown = FALSE;
};

// One choice of a group sharing an FXint: checked when the variable equals the subitem id.
class FXQWizardRadio : public FXQWizardChoose {
public:
    using FXQWizardChoose::FXQWizardChoose;
    FXComposite* createCaption(FXComposite* parent) override;
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    FXbool readWidget(void* data) override;
    void writeWidget() override;
};

// A check box over an FXint (0 or 1).
class FXQWizardCheck : public FXQWizardChoose {
public:
    using FXQWizardChoose::FXQWizardChoose;
    FXComposite* createCaption(FXComposite* parent) override;
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
};

// A slider from minimum to maximum, with a scale of numbers under it unless opts has
// SLIDER_NO_SCALE.
class FXQWizardSlider : public FXQWizardChoose {
public:
    static constexpr FXuint SLIDER_NO_SCALE = 0x200000;
    FXQWizardSlider(FXint id, const FXWString& caption, const FXWString& text, FXuint opts, FXint* data,
                    FXint minimum, FXint maximum, FXint increment);
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    // The slider itself (the widget is its frame); null while the page is not shown.
    FXWindow* getSlider() const;
    FXbool readWidget(void* data) override;
    void writeWidget() override;
    void enableWidget() override;
    void disableWidget() override;

protected:
    FXint minimum = 0;
    FXint maximum = 0;
    FXint increment = 1;
};

// The spinner of a wizard page (FXQWizardSpinner's widget). Return in its field commits the typed
// value and is then left to the dialog's default button, as Return is on every other page; and
// when the keys come to the field, its value is selected, so that what is typed replaces it.
class FXQWizardSpinnerField : public FXSpinner {
    FXDECLARE(FXQWizardSpinnerField)
public:
    FXQWizardSpinnerField(FXComposite* p, FXint cols, FXObject* tgt, FXSelector sel, FXuint opts, FXint pl,
                          FXint pr, FXint pt, FXint pb);
    long onCmdEntry(FXObject* sender, FXSelector sel, void* data);
    long onFocusIn(FXObject* sender, FXSelector sel, void* data);

protected:
    FXQWizardSpinnerField() = default;
};

class FXQWizardSpinner : public FXQWizardChoose {
public:
    FXQWizardSpinner(FXint id, const FXWString& caption, const FXWString& text, FXuint opts, FXint* data,
                     FXint minimum, FXint maximum, FXint columns);
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;

protected:
    FXint minimum = 0;
    FXint maximum = 0;
    FXint columns = 0;
};

class FXQWizardProgressBar : public FXQWizardChoose {
public:
    using FXQWizardChoose::FXQWizardChoose;
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
};

// A sizer (a slider split into two labelled parts) over an FXint.
class FXQWizardSizer : public FXQWizardChoose {
public:
    using FXQWizardChoose::FXQWizardChoose;
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    // As Choose; the labels follow the value written.
    void writeWidget() override;
};

// A follow box over the edge of its bar that its options make movable (an FXint).
class FXQWizardFollowBox : public FXQWizardChoose {
public:
    using FXQWizardChoose::FXQWizardChoose;
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
};

// A combo box over the index of its current entry (an FXint). The entries are a subclass's to
// fill (in refresh).
class FXQWizardComboBox : public FXQWizardBaseSubitem {
public:
    FXQWizardComboBox(FXint* data, FXint columns, FXint visible, FXuint opts);
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    FXbool readWidget(void* data) override;
    // An index below -1 or past the entries leaves the box as it is; -1 clears it.
    void writeWidget() override;
    void saveWidget() override;

protected:
    FXint* value() const { return static_cast<FXint*>(data); }
    // The variable's value when the box and it last agreed.
    FXint agreedEntry = 0;
    FXbool agreedKnown = FALSE;
    FXint columns = 0;
    FXint visible = 0;
};

// A text field over an FXWString.
class FXQWizardTextField : public FXQWizardBaseSubitem {
public:
    FXQWizardTextField(FXWString* data, FXint columns, const FXWString& caption, FXuint opts);
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    FXbool readWidget(void* data) override;
    void writeWidget() override;
    void saveWidget() override;

protected:
    FXWString* value() const { return static_cast<FXWString*>(data); }
    // The variable's text when the field and it last agreed.
    FXWString agreedText;
    FXbool agreedKnown = FALSE;
    FXint columns = 0;
};

// A framed mark-up view showing the text of the subitem whose id the FXint holds, among the
// described item and the items after it (the explanation of the current choice).
class FXQWizardDescription : public FXQWizardBaseSubitem {
public:
    FXQWizardDescription(FXQWizardBaseItem* item, FXint* data, FXuint opts);
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    void writeWidget() override;
    // The view inside the widget; null while the page is not shown.
    FXQTextView* getView() const;

protected:
    FXQWizardBaseItem* described = nullptr;
};

// A label with a text and an icon; bound to nothing.
class FXQWizardStatic : public FXQWizardBaseSubitem {
public:
    // Colours equal to KEEP_COLOR leave the label's own.
    static constexpr FXColor KEEP_COLOR = 0xEFFFFFF;
    FXQWizardStatic(const FXWString& text, FXIcon* icon, FXuint opts, FXColor textColor = KEEP_COLOR,
                    FXColor backColor = KEEP_COLOR);
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;

protected:
    FXIcon* icon = nullptr;
    FXColor textColor = KEEP_COLOR;
    FXColor backColor = KEEP_COLOR;
};

// A mark-up view of a text; bound to nothing. With a frame bit (0x3000) in opts it stands in a
// frame of that style.
class FXQWizardTextView : public FXQWizardBaseSubitem {
public:
    FXQWizardTextView(const FXWString& text, FXuint opts);
    void createWidget(FXComposite* parent, FXObject* target, FXSelector id) override;
    // Stores the mark-up and shows it while the page is shown.
    void setText(const FXWString& markup);
    // The view (the widget or inside it); null while the page is not shown.
    FXQTextView* getView() const;
};
