// A field's keyboard type acts as the phone's pad: what the pad cannot type
// never enters the field, typed or pasted, in the C locale and in de_DE.
#include "platform/ui/UIKit.h"
#include "tests/support/ScreenTest.h"
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

struct LocaleScope {
    explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

struct FieldStage {
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    UIWindow window{CGRect(0, 0, 390, 844)};
    UITextField* field = new UITextField(CGRect(20, 100, 200, 31));
    QStringList changes; // the text at each editing-changed action
    explicit FieldStage(int keyboardType)
    {
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        field->setKeyboardType(keyboardType);
        field->addTarget([this](UIControl*) { changes << field->text(); }, UIControlEventEditingChanged);
        root->view()->addSubview(field);
        settle();
        field->becomeFirstResponder();
        settle();
    }
    QLineEdit* edit() const { return field->lineEdit(); }
};

enum class How { Typed, Pasted };

TEST(TextFieldPads, WhatAPadCannotTypeNeverEntersTheField)
{
    struct Case {
        int type;
        How how;
        const char16_t* input;
        const char16_t* inC;
        const char16_t* inDe;
    };
    const int number = UIKeyboardTypeNumberPad, decimal = UIKeyboardTypeDecimalPad;
    const Case cases[] = {
        {number, How::Typed, u"12abc", u"12", u"12"},
        {number, How::Typed, u"-5", u"5", u"5"},
        {number, How::Typed, u"+ 1 5 ", u"15", u"15"},
        {number, How::Typed, u"1e2", u"12", u"12"},
        {number, How::Typed, u"8,5", u"85", u"85"},
        {number, How::Typed, u"8.5", u"85", u"85"},
        {number, How::Typed, u"\uFF11\uFF12", u"", u""}, // full-width digits
        {number, How::Pasted, u"1,500 MB", u"1500", u"1500"},
        {number, How::Pasted, u"\uFF113\n4", u"34", u"34"},
        {decimal, How::Typed, u"8,5", u"85", u"8,5"},
        {decimal, How::Typed, u"8.5", u"8.5", u"85"},
        {decimal, How::Typed, u"1.2.3", u"1.23", u"123"},
        {decimal, How::Typed, u"1,2,3", u"123", u"1,23"},
        {decimal, How::Typed, u"-1e5", u"15", u"15"},
        {decimal, How::Typed, u" 7 ", u"7", u"7"},
        {decimal, How::Typed, u"\uFF11\uFF0E\uFF15", u"", u""},
        {decimal, How::Pasted, u"-1.5e3,7", u"1.537", u"153,7"},
        {decimal, How::Pasted, u"abc", u"", u""},
        {UIKeyboardTypeDefault, How::Typed, u"-1e2,5 x", u"-1e2,5 x", u"-1e2,5 x"},
        {UIKeyboardTypeDefault, How::Pasted, u"\uFF11,5", u"\uFF11,5", u"\uFF11,5"},
    };
    for (const char* locale : {"C", "de_DE"}) {
        LocaleScope scope(locale);
        for (const Case& c : cases) {
            FieldStage s(c.type);
            const QString input = QString::fromUtf16(c.input);
            if (c.how == How::Typed)
                typeText(s.edit(), input);
            else
                pasteText(s.edit(), input);
            const QString expected = QString::fromUtf16(std::string_view(locale) == "C" ? c.inC : c.inDe);
            SCOPED_TRACE(input.toStdString() + (c.how == How::Typed ? " typed" : " pasted") + " in " + locale);
            EXPECT_EQ(s.field->text(), expected);
            EXPECT_EQ(s.edit()->cursorPosition(), expected.size()) << "the cursor stays after what entered";
            for (const QString& seen : s.changes)
                EXPECT_TRUE(expected.startsWith(seen)) << "an action saw " << seen.toStdString();
        }
    }
}

TEST(TextFieldPads, ASecondSeparatorNeverEntersWhereverItGoes)
{
    for (const char* locale : {"C", "de_DE"}) {
        LocaleScope scope(locale);
        const QString sep = QLocale().decimalPoint();
        SCOPED_TRACE(locale);
        FieldStage s(UIKeyboardTypeDecimalPad);
        typeText(s.edit(), QStringLiteral("12") + sep + QStringLiteral("5"));
        ASSERT_EQ(s.field->text(), QStringLiteral("12") + sep + QStringLiteral("5"));
        // Before the one there, then after it: both refused, the cursor where the key went.
        s.edit()->setCursorPosition(1);
        typeText(s.edit(), sep + QStringLiteral("9"));
        EXPECT_EQ(s.field->text(), QStringLiteral("192") + sep + QStringLiteral("5"));
        EXPECT_EQ(s.edit()->cursorPosition(), 2);
        s.edit()->end(false);
        pasteText(s.edit(), sep + QStringLiteral("0") + sep);
        EXPECT_EQ(s.field->text(), QStringLiteral("192") + sep + QStringLiteral("50"));
        // Replacing the selection that holds the separator lets the pasted one in.
        s.edit()->selectAll();
        pasteText(s.edit(), QStringLiteral("3") + sep + QStringLiteral("7") + sep + QStringLiteral("1"));
        EXPECT_EQ(s.field->text(), QStringLiteral("3") + sep + QStringLiteral("71"));
        // Deleting it lets a new one be typed.
        s.edit()->setCursorPosition(2);
        QTest::keyClick(s.edit(), Qt::Key_Backspace);
        typeText(s.edit(), sep);
        EXPECT_EQ(s.field->text(), QStringLiteral("3") + sep + QStringLiteral("71"));
    }
}

TEST(TextFieldPads, TextSetByCodeIsNotFilteredAndTheTypeCanChange)
{
    FieldStage s(UIKeyboardTypeNumberPad);
    s.field->setText(QStringLiteral("12 MB"));
    EXPECT_EQ(s.field->text(), QStringLiteral("12 MB"));
    s.edit()->end(false);
    typeText(s.edit(), QStringLiteral("x3"));
    EXPECT_EQ(s.field->text(), QStringLiteral("12 MB3")) << "only what was typed is filtered";
    s.field->setKeyboardType(UIKeyboardTypeDefault);
    typeText(s.edit(), QStringLiteral("x"));
    EXPECT_EQ(s.field->text(), QStringLiteral("12 MB3x"));
    s.field->setKeyboardType(UIKeyboardTypeNumberPad);
    typeText(s.edit(), QStringLiteral("y4"));
    EXPECT_EQ(s.field->text(), QStringLiteral("12 MB3x4"));
}

} // namespace
} // namespace quovan
