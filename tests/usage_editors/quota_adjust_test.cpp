// The quota and adjustment editors reached as a user does, with what they
// store (or refuse) for typed text in the C locale and in de_DE.
#include "platform/foundation/UserDefaults.h"
#include "tests/usage_editors/EditorStage.h"
#include "usage/screens/QuovanAdjustVC.h"
#include "usage/screens/QuovanQuotaVC.h"
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace quovan {
namespace {

constexpr ByteCount MB = 1048576;

struct LocaleScope {
    explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

using How = EditorStage::How;

TEST(QuotaEditor, TypedTextAgainstWhatIsStored)
{
    // The field is a number pad: only digits enter it, so a typo cannot change the amount's meaning.
    struct Case {
        const char16_t* input;
        How how;
        const char16_t* field;           // what the field holds after the input
        std::optional<ByteCount> stored; // nullopt: refused (red, nothing stored, stays)
    };
    const Case cases[] = {
        {u"1500", How::Typed, u"1500", 1500 * MB},
        {u"12abc", How::Typed, u"12", 12 * MB},
        {u"1,500", How::Typed, u"1500", 1500 * MB},
        {u"1.500", How::Pasted, u"1500", 1500 * MB},
        {u"-5", How::Typed, u"5", 5 * MB},
        {u" 25 MB", How::Pasted, u"25", 25 * MB},
        {u"1e3", How::Typed, u"13", 13 * MB},
        {u"7\n8", How::Pasted, u"78", 78 * MB},
        {u"0", How::Typed, u"0", 0},
        {u"", How::Typed, u"", std::nullopt},
        {u"abc", How::Typed, u"", std::nullopt},
        {u"\uFF11\uFF12", How::Typed, u"", std::nullopt}, // full-width digits
        {u"00", How::Typed, u"00", std::nullopt},
        {u"99999999999999999999", How::Typed, u"99999999999999999999", std::nullopt},
    };
    for (const char* locale : {"C", "de_DE"}) {
        LocaleScope scope(locale);
        for (const Case& c : cases) {
            EditorStage s;
            s.cell().setCycleQuota(777 * MB);
            auto vc = s.open<QuovanQuotaVC>(QStringLiteral("Quota"), s.cell());
            const QString input = QString::fromUtf16(c.input);
            SCOPED_TRACE(input.toStdString() + (c.how == How::Typed ? " typed" : " pasted") + " in " + locale);
            EditorStage::retype(vc->quotaField(), input, c.how);
            EXPECT_EQ(vc->quotaField()->text(), QString::fromUtf16(c.field));
            EditorStage::tapSave(vc.get());
            if (c.stored) {
                EXPECT_EQ(s.cell().quotaForCycle(), c.stored);
                EXPECT_NE(s.top(), vc.get()) << "saved: back to the screen before";
            } else {
                EXPECT_EQ(s.cell().quotaForCycle(), 777 * MB) << "nothing stored";
                EXPECT_EQ(vc->quotaField()->textColor(), UIColor::redColor());
                EXPECT_EQ(s.top(), vc.get());
            }
        }
    }
}

TEST(QuotaEditor, OpensFromStoredSettingsAndPresetsFillTheField)
{
    struct Case {
        QVariant stored;
        QString field;
        int checkedRow; // -1: none
    };
    const Case cases[] = {
        {QVariant::fromValue<quint64>(5368709120ULL), QStringLiteral("5120"), 3},
        {QVariant::fromValue<quint64>(3000000000ULL), QStringLiteral("2861"), -1},
        {QVariant(), QStringLiteral("0"), 7},                                    // no quota: unlimited
        {QVariant(QStringLiteral("lots")), QStringLiteral("0"), 7},             // wrong type: absent
        {QVariant::fromValue<quint64>(~0ULL), QStringLiteral("17592186044415"), -1}, // 2^64 - 1
    };
    for (const Case& c : cases) {
        QVariantMap settings{{QStringLiteral("Version"), 2.0}};
        if (c.stored.isValid())
            settings.insert(QStringLiteral("BillCycle Quota"), c.stored);
        EditorStage s(settings);
        auto vc = s.open<QuovanQuotaVC>(QStringLiteral("Quota"), s.cell());
        EXPECT_EQ(vc->quotaField()->text(), c.field);
        EXPECT_EQ(vc->hdrLabel()->text(), QStringLiteral("Data Quota for Cellular"));
        for (int row = 0; row < 8; ++row) {
            UITableViewCell* cell = vc->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->accessoryType() == UITableViewCellAccessoryCheckmark, row == c.checkedRow) << c.field.toStdString() << " row " << row;
        }
        if (c.stored.toULongLong() == ~0ULL) {
            EditorStage::tapSave(vc.get());
            EXPECT_EQ(vc->quotaField()->textColor(), UIColor::redColor()) << "an all-ones quota does not fit: refused on save";
            EXPECT_EQ(s.cell().quotaForCycle(), ~0ULL);
        }
    }

    EditorStage s;
    auto vc = s.open<QuovanQuotaVC>(QStringLiteral("Quota"), s.wifi());
    EXPECT_EQ(vc->hdrLabel()->text(), QStringLiteral("Data Quota for WiFi"));
    tapView(vc->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(5, 0)));
    EXPECT_EQ(vc->quotaField()->text(), QStringLiteral("20480"));
    EXPECT_EQ(s.wifi().quotaForCycle(), std::nullopt) << "a choice alone stores nothing";
    tapView(vc->table()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(7, 0)));
    EXPECT_EQ(vc->quotaField()->text(), QStringLiteral("0"));
    EditorStage::tapSave(vc.get());
    EXPECT_EQ(s.wifi().quotaForCycle(), 0u);
    EXPECT_EQ(s.cell().quotaForCycle(), std::nullopt);
}

TEST(QuotaEditor, ReturnKeepsTheKeyboardOnARefusalAndTheListKeepsItsHeight)
{
    EditorStage s;
    auto vc = s.open<QuovanQuotaVC>(QStringLiteral("Quota"), s.cell());
    const CGRect tableBefore = vc->table()->frame();
    ASSERT_TRUE(vc->quotaField()->becomeFirstResponder());
    settle();
    EXPECT_EQ(vc->table()->frame(), tableBefore) << "a desktop keyboard covers nothing";
    EditorStage::retype(vc->quotaField(), QStringLiteral("00"));
    QTest::keyClick(vc->quotaField()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(vc->quotaField()->textColor(), UIColor::redColor());
    EXPECT_TRUE(vc->quotaField()->isFirstResponder());
    EditorStage::retype(vc->quotaField(), QStringLiteral("250"));
    QTest::keyClick(vc->quotaField()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(vc->quotaField()->textColor(), UIColor::blackColor());
    EXPECT_FALSE(vc->quotaField()->isFirstResponder());
    EXPECT_EQ(s.cell().quotaForCycle(), std::nullopt) << "Return stores nothing";
}

TEST(AdjustEditor, TypedTextAgainstTheCycleAndTheStoreRow)
{
    // The field is a decimal pad: digits and one separator of the locale enter it, nothing else.
    struct Case {
        const char16_t* input;
        How how;
        const char* locale;
        const char16_t* field;               // what the field holds after the input
        std::optional<ByteCount> adjustment; // after the save
        ByteCount total;                     // the cycle's total after the save
        bool reset;                          // the base moved to the current counters
    };
    // The cycle has counted 300 MB (200 in, 100 out) above a base of 1000/500.
    const ByteCount counted = 300 * MB;
    const Case cases[] = {
        {u"500", How::Typed, "C", u"500", 200 * MB, 500 * MB, false},
        {u"300", How::Typed, "C", u"300", 0, 300 * MB, false},
        {u"100", How::Typed, "C", u"100", 100 * MB, 100 * MB, true},
        {u"0", How::Typed, "C", u"0", std::nullopt, 0, true},
        {u"1,5", How::Typed, "de_DE", u"1,5", 1572864, 1572864, true},
        {u"1.5", How::Typed, "C", u"1.5", 1572864, 1572864, true},
        {u"1,5", How::Typed, "C", u"15", 15 * MB, 15 * MB, true},
        {u"8.5", How::Typed, "de_DE", u"85", 85 * MB, 85 * MB, true},
        {u"1.2.5", How::Typed, "C", u"1.25", 1310720, 1310720, true},
        {u"2,5 MB", How::Pasted, "de_DE", u"2,5", 2621440, 2621440, true},
        {u"1e5", How::Typed, "C", u"15", 15 * MB, 15 * MB, true},
        {u"-20", How::Typed, "C", u"20", 20 * MB, 20 * MB, true},
        {u"9999999999", How::Typed, "C", u"9999999999", 1000000 * MB - counted, 1000000 * MB, false}, // bounded
        // Nothing a pad cannot type gets in, so a typo leaves an empty field, which stores nothing.
        {u"abc", How::Typed, "C", u"", std::nullopt, counted, false},
        {u" ", How::Typed, "de_DE", u"", std::nullopt, counted, false},
        {u"\uFF15\uFF10", How::Pasted, "C", u"", std::nullopt, counted, false},
        {u"", How::Typed, "C", u"", std::nullopt, counted, false},
    };
    for (const Case& c : cases) {
        LocaleScope scope(c.locale);
        EditorStage s;
        s.sample(1000, 500);
        s.sample(1000 + 200 * MB, 500 + 100 * MB);
        ASSERT_EQ(s.cell().totalBytesForCycle(), counted);
        auto vc = s.open<QuovanAdjustVC>(QStringLiteral("AdjustUsage"), s.cell());
        const QString input = QString::fromUtf16(c.input);
        SCOPED_TRACE(input.toStdString() + (c.how == How::Typed ? " typed" : " pasted") + " in " + c.locale);
        EXPECT_EQ(vc->currentUsageLabel()->text(), QStringLiteral("300.00 MB"));
        EXPECT_TRUE(vc->adjustField()->isFirstResponder()) << "outside first run the field takes the keyboard";
        EditorStage::retype(vc->adjustField(), input, c.how);
        EXPECT_EQ(vc->adjustField()->text(), QString::fromUtf16(c.field));
        EditorStage::tapSave(vc.get());
        EXPECT_EQ(s.cell().adjustmentForCycle(), c.adjustment);
        EXPECT_EQ(s.cell().totalBytesForCycle(), c.total);
        EXPECT_EQ(EditorStage::cellularRow("cycleInCount").toULongLong(), c.reset ? 1000 + 200 * MB : 1000);
        EXPECT_EQ(EditorStage::cellularRow("cycleOutCount").toULongLong(), c.reset ? 500 + 100 * MB : 500);
        EXPECT_EQ(EditorStage::cellularRow("rebootInCount").toULongLong(), 0u);
        EXPECT_NE(s.top(), vc.get()) << "Save always leaves";
    }
}

TEST(AdjustEditor, ResetSheetAndUseBeforeTheFirstGoodReading)
{
    {
        EditorStage s;
        s.sample(1000, 500);
        s.sample(5000, 900);
        auto vc = s.open<QuovanAdjustVC>(QStringLiteral("AdjustUsage"), s.wifi());
        EXPECT_EQ(vc->adjustHeaderLabel()->text(), QStringLiteral("Adjust WiFi Usage"));
        vc = s.open<QuovanAdjustVC>(QStringLiteral("AdjustUsage"), s.cell());
        tapView(vc->resetButton());
        auto sheets = UIActionSheet::visibleActionSheets();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0]->buttonTitleAtIndex(0), QStringLiteral("Reset Usage to Zero"));
        sheets[0]->userTappedButtonAtIndex(sheets[0]->cancelButtonIndex());
        settle();
        EXPECT_TRUE(vc->adjustField()->isFirstResponder()) << "Cancel gives the field the keyboard again";
        EXPECT_EQ(s.cell().totalBytesForCycle(), 4400u);
        tapView(vc->resetButton());
        UIActionSheet::visibleActionSheets()[0]->userTappedButtonAtIndex(0);
        settle();
        EXPECT_EQ(s.cell().totalBytesForCycle(), 0u);
        EXPECT_NE(s.top(), vc.get());
    }
    // No counter read yet: the adjustment must not make the cycle count everything since boot.
    EditorStage s;
    s.bench.setReadResult(-1);
    s.model().update();
    auto vc = s.open<QuovanAdjustVC>(QStringLiteral("AdjustUsage"), s.cell());
    vc->adjustField()->setText(QStringLiteral("100"));
    EditorStage::tapSave(vc.get());
    s.bench.setReadResult(0);
    s.sample(900 * MB, 100 * MB); // since boot: a gigabyte
    EXPECT_EQ(s.cell().totalBytesForCycle(), 100 * MB);
    s.sample(901 * MB, 100 * MB);
    EXPECT_EQ(s.cell().totalBytesForCycle(), 101 * MB);
}

} // namespace
} // namespace quovan
