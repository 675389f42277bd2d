// Hilfe > Handbuch (F1) and Hilfe > Tastenkürzel.
#include "window/manual_window.h"

#include "language/language.h"
#include "program_window.h"
#include "window/phasor_window.h"
#include "window/study_window.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kallistor::test {
namespace {

// The manual as it is written in the source tree (docs/manual.LANG.md beside tests/).
QString manual_source(Language language)
{
    QString path = QString::fromUtf8(__FILE__);
    path.truncate(path.lastIndexOf(QStringLiteral("/tests/")));
    path += language == Language::english ? QStringLiteral("/docs/manual.en.md")
                                          : QStringLiteral("/docs/manual.de.md");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QString plain_text_of_markdown(const QString &markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown);
    return document.toPlainText();
}

// The targets of the document's links that point into the document itself.
std::vector<QString> internal_links(const QTextDocument &document)
{
    std::vector<QString> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && format.anchorHref().startsWith(QLatin1Char('#')))
                links.push_back(format.anchorHref());
        }
    return links;
}

class Manual : public ProgramWindow {
protected:
    void TearDown() override
    {
        use_language(Language::german);
        ProgramWindow::TearDown();
    }

    // Not isActiveWindow(): that is also true of the main window while the manual, a
    // window of the main window's, is the active one.
    static bool becomes_active(QWidget *shown)
    {
        return QTest::qWaitFor([shown] { return QApplication::activeWindow() == shown; });
    }

    // F1 in the main window, brought to the front first as a person would.
    void press_f1()
    {
        window->activateWindow();
        ASSERT_TRUE(becomes_active(window.get()));
        QTest::keyClick(window.get(), Qt::Key_F1);
        QApplication::processEvents();
    }

    [[nodiscard]] std::vector<QWidget *> manual_windows() const
    {
        std::vector<QWidget *> found;
        for (QWidget *widget : window->findChildren<QWidget *>(QStringLiteral("manual_window")))
            found.push_back(widget);
        return found;
    }

    [[nodiscard]] QTextBrowser *browser() const
    {
        const std::vector<QWidget *> manuals = manual_windows();
        if (manuals.size() != 1)
            return nullptr;
        return manuals.front()->findChild<QTextBrowser *>(QStringLiteral("manual_browser"));
    }
};

struct LanguageCase {
    Language language;
    const char *title;
    const char *heading; // a heading only this language's manual has
};

const LanguageCase language_cases[] = {
    {Language::german, "Handbuch", "Eine Schaltung eingeben"},
    {Language::english, "Manual", "Entering a circuit"},
};

TEST_F(Manual, F1ShowsTheManualOfTheLanguageInUse)
{
    for (const LanguageCase &c : language_cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(use_language(c.language));
        press_f1();
        QTextBrowser *text = browser();
        ASSERT_NE(text, nullptr);
        QWidget *manual = manual_windows().front();
        EXPECT_TRUE(manual->isVisible());
        EXPECT_TRUE(manual->isWindow());
        EXPECT_EQ(manual->windowTitle().toStdString(), c.title);
        EXPECT_EQ(text->toPlainText(), plain_text_of_markdown(manual_source(c.language)));
        EXPECT_TRUE(text->toPlainText().contains(QString::fromUtf8(c.heading)));
    }
}

TEST_F(Manual, F1AgainBringsTheOneWindowToTheFrontAndEscapeClosesIt)
{
    press_f1();
    ASSERT_EQ(manual_windows().size(), 1U);
    QWidget *manual = manual_windows().front();
    ASSERT_TRUE(becomes_active(manual));

    // The main window in front again; F1 there brings the manual back, not a copy.
    press_f1();
    EXPECT_EQ(manual_windows().size(), 1U);
    EXPECT_TRUE(becomes_active(manual));

    ASSERT_NE(browser(), nullptr);
    EXPECT_TRUE(browser()->hasFocus());
    QTest::keyClick(browser(), Qt::Key_Escape);
    EXPECT_FALSE(manual->isVisible());
    press_f1();
    EXPECT_EQ(manual_windows().size(), 1U);
    EXPECT_TRUE(manual->isVisible());
}

TEST_F(Manual, ShownAgainAfterALanguageSwitchItSpeaksTheNewLanguage)
{
    press_f1();
    ASSERT_NE(browser(), nullptr);
    ASSERT_TRUE(use_language(Language::english));
    press_f1();
    ASSERT_NE(browser(), nullptr);
    EXPECT_EQ(browser()->toPlainText(), plain_text_of_markdown(manual_source(Language::english)));
    EXPECT_EQ(manual_windows().front()->windowTitle().toStdString(), "Manual");
}

TEST_F(Manual, EveryLinkInsideTheManualLeadsToItsSection)
{
    for (const LanguageCase &c : language_cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(use_language(c.language));
        press_f1();
        QTextBrowser *text = browser();
        ASSERT_NE(text, nullptr);
        // Small, so that every section lies below the first screen.
        manual_windows().front()->resize(420, 260);
        QApplication::processEvents();
        const QString whole = text->toPlainText();
        const std::vector<QString> links = internal_links(*text->document());
        EXPECT_GE(links.size(), 9U); // the table of contents at least
        for (const QString &link : links) {
            SCOPED_TRACE(link.toStdString());
            text->verticalScrollBar()->setValue(0);
            text->setSource(QUrl(link));
            QApplication::processEvents();
            EXPECT_GT(text->verticalScrollBar()->value(), 0) << "the link leads nowhere";
            EXPECT_EQ(text->toPlainText(), whole) << "the link left the manual";
        }
    }
}

TEST(ManualHeadings, AreNamedAsTheirLinksAreWritten)
{
    QTextDocument document;
    document.setMarkdown(QStringLiteral("# Kallistor – Handbuch\n\n## Dateien, Export und "
                                        "Drucken\n\ntext\n\n## kallistor-calc\n\n## Sprache\n\n"
                                        "## Sprache\n"));
    name_headings(document);
    std::vector<std::string> names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (const QString &name : it.fragment().charFormat().anchorNames())
                names.push_back(name.toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"kallistor--handbuch", "dateien-export-und-drucken",
                                               "kallistor-calc", "sprache", "sprache-1"}));
}

class Shortcuts : public Manual {
protected:
    [[nodiscard]] QTableWidget *table() const
    {
        const QList<QWidget *> dialogs =
            window->findChildren<QWidget *>(QStringLiteral("shortcuts_dialog"));
        if (dialogs.size() != 1)
            return nullptr;
        return dialogs.front()->findChild<QTableWidget *>(QStringLiteral("shortcut_table"));
    }

    [[nodiscard]] static bool listed(const QTableWidget &table, const QString &keys,
                                     const QString &action)
    {
        for (int row = 0; row < table.rowCount(); ++row) {
            const QString key_cell = table.item(row, 0)->text();
            if (key_cell.split(QStringLiteral(", ")).contains(keys) &&
                table.item(row, 1)->text().contains(action))
                return true;
        }
        return false;
    }
};

TEST_F(Shortcuts, NameEveryShortcutOfTheWindowsActions)
{
    window->action(QStringLiteral("action_shortcuts")).trigger();
    QTableWidget *list = table();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->window()->isVisible());
    int shortcuts = 0;
    for (const QAction *entry : window->findChildren<QAction *>()) {
        for (const QKeySequence &key : entry->shortcuts()) {
            ++shortcuts;
            const QString keys = key.toString(QKeySequence::NativeText);
            EXPECT_TRUE(listed(*list, keys, entry->iconText().section(QLatin1Char(':'), 0, 0)))
                << keys.toStdString() << " " << entry->objectName().toStdString();
        }
    }
    EXPECT_GE(shortcuts, 12); // Ctrl+N ... F1, Ctrl+Shift+Z and Ctrl+Y both for redo
    EXPECT_TRUE(listed(*list, QKeySequence(Qt::Key_F1).toString(QKeySequence::NativeText),
                       QStringLiteral("Hilfe > Handbuch")));
    EXPECT_TRUE(listed(*list, QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText),
                       QStringLiteral("Zeigerdiagramm")));

    // Asked again: the same dialog, not a second one.
    window->action(QStringLiteral("action_shortcuts")).trigger();
    EXPECT_EQ(window->findChildren<QWidget *>(QStringLiteral("shortcuts_dialog")).size(), 1);
}

// Every row of the list is as high as its text needs in the columns as shown: a
// line that does not wrap is one line high, a long one shows whole.
TEST_F(Shortcuts, RowsFitTheirTextInTheShownColumns)
{
    window->action(QStringLiteral("action_shortcuts")).trigger();
    QTableWidget *list = table();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    QTest::qWait(50);
    const QAbstractItemView &view = *list;
    int one_line = 0;
    for (int row = 0; row < list->rowCount(); ++row) {
        SCOPED_TRACE(list->item(row, 1)->text().toStdString());
        EXPECT_EQ(list->rowHeight(row),
                  std::max(view.sizeHintForRow(row), list->verticalHeader()->minimumSectionSize()));
        if (list->item(row, 1)->text() == QStringLiteral("Datei > Neu"))
            one_line = list->rowHeight(row);
    }
    ASSERT_GT(one_line, 0);
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->item(row, 1)->text().startsWith(QStringLiteral("Datei > "))) {
            EXPECT_EQ(list->rowHeight(row), one_line) << list->item(row, 1)->text().toStdString();
        }
    }
}

// The list names every key of every window of the program, the phasor diagram's,
// the study's and the manual's too: the keys of their actions and shortcuts, the
// study's slider and plot cursor, and the keys of the main window that work there.
TEST_F(Shortcuts, NameEveryKeyOfEveryWindow)
{
    window->show_phasors();
    window->show_study();
    window->action(QStringLiteral("action_manual")).trigger();
    window->action(QStringLiteral("action_shortcuts")).trigger();
    QTableWidget *list = table();
    ASSERT_NE(list, nullptr);
    const auto key = [](const QKeySequence &keys) {
        return keys.toString(QKeySequence::NativeText);
    };

    struct Window {
        QWidget *widget;
        const char *name; // as the list names it
    };
    const Window windows[] = {{window->phasor_window(), "Zeigerdiagramm"},
                              {window->study_window(), "Parameterstudie"},
                              {manual_windows().front(), "Handbuch"},
                              {list->window(), "diese Liste"}};
    for (const Window &w : windows) {
        SCOPED_TRACE(w.name);
        ASSERT_NE(w.widget, nullptr);
        int found = 0;
        for (const QShortcut *shortcut : w.widget->findChildren<QShortcut *>()) {
            ++found;
            EXPECT_TRUE(listed(*list, key(shortcut->key()), QString::fromUtf8(w.name)))
                << key(shortcut->key()).toStdString();
        }
        QList<QAction *> actions = w.widget->actions();
        actions.append(w.widget->findChildren<QAction *>());
        for (const QAction *entry : actions) {
            for (const QKeySequence &keys : entry->shortcuts()) {
                ++found;
                // The main window's own, named by its menu, and said to work here.
                EXPECT_TRUE(
                    listed(*list, key(keys), QString::fromUtf8(w.name)) ||
                    (listed(*list, key(keys), entry->iconText().section(QLatin1Char(':'), 0, 0)) &&
                     listed(*list, key(keys), QStringLiteral("Wirken auch"))))
                    << key(keys).toStdString();
            }
        }
        EXPECT_GE(found, 1);
    }
    // Each key that works everywhere, in every window the list names.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::Key_F1), QKeySequence(QStringLiteral("Ctrl+Z")),
          QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y")),
          QKeySequence(QStringLiteral("Ctrl+S"))})
        for (const char *where : {"Zeigerdiagramm", "Parameterstudie", "Handbuch"})
            EXPECT_TRUE(listed(*list, key(keys), QString::fromUtf8(where)))
                << key(keys).toStdString() << " " << where;
    // The keys the study's slider and plot take themselves.
    EXPECT_TRUE(listed(*list, QStringLiteral("Pfeiltasten"), QStringLiteral("Schieberegler")));
    for (const Qt::Key k : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End})
        EXPECT_TRUE(listed(*list, key(QKeySequence(k)), QStringLiteral("Schieberegler")))
            << key(QKeySequence(k)).toStdString();
    for (const Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End})
        EXPECT_TRUE(listed(*list, key(QKeySequence(k)), QStringLiteral("Diagramm: Cursor")))
            << key(QKeySequence(k)).toStdString();
}

// F1, undo, redo (both keys) and save work from the phasor, study and manual windows
// and the list of keys, on the main window's circuit.
TEST_F(Shortcuts, TheMainWindowsKeysWorkFromEveryWindow)
{
    window->show_phasors();
    window->show_study();
    window->action(QStringLiteral("action_manual")).trigger();
    window->action(QStringLiteral("action_shortcuts")).trigger();
    ASSERT_NE(table(), nullptr);
    const std::vector<QWidget *> windows{window->phasor_window(), window->study_window(),
                                         manual_windows().front(), table()->window()};
    int saves = 0;
    for (QWidget *other : windows) {
        SCOPED_TRACE(other->windowTitle().toStdString());
        // A step to undo, made in the main window: L1 opened.
        if (form().circuit().opened.L1)
            form().check_box("CB_l1auf").click();
        form().check_box("CB_l1auf").click();
        ASSERT_TRUE(form().circuit().opened.L1);
        other->show();
        other->activateWindow();
        ASSERT_TRUE(becomes_active(other));
        const auto press = [&](const char *keys) {
            QWidget *focus = other->focusWidget() ? other->focusWidget() : other;
            QTest::keySequence(focus, QKeySequence(QString::fromLatin1(keys)));
            QApplication::processEvents();
        };
        press("Ctrl+Z");
        EXPECT_FALSE(form().circuit().opened.L1) << "undone";
        press("Ctrl+Shift+Z");
        EXPECT_TRUE(form().circuit().opened.L1) << "redone";
        press("Ctrl+Z");
        press("Ctrl+Y");
        EXPECT_TRUE(form().circuit().opened.L1) << "redone by the other key";

        answers.file = path((std::to_string(++saves) + ".json").c_str());
        window->save_as(); // the file the window saves to from now on
        QFile::remove(answers.file);
        press("Ctrl+S");
        EXPECT_TRUE(QFile::exists(answers.file)) << "saved";

        // The manual away, unless it is the window the key is pressed in.
        for (QWidget *manual : manual_windows())
            if (manual != other)
                manual->hide();
        other->activateWindow();
        ASSERT_TRUE(becomes_active(other));
        press("F1");
        ASSERT_EQ(manual_windows().size(), 1U);
        EXPECT_TRUE(manual_windows().front()->isVisible()) << "the manual shown";
    }
}

TEST_F(Shortcuts, SpeakTheLanguageInUse)
{
    ASSERT_TRUE(use_language(Language::english));
    window->action(QStringLiteral("action_shortcuts")).trigger();
    QTableWidget *list = table();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->window()->windowTitle().toStdString(), "Keyboard Shortcuts");
    EXPECT_TRUE(listed(*list, QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText),
                       QStringLiteral("phasor diagram")));
    EXPECT_EQ(list->horizontalHeaderItem(0)->text().toStdString(), "Key");
}

} // namespace
} // namespace kallistor::test
