/*
 * Shows two help windows, a manual rendered from a Markdown resource and a table of keyboard
 * shortcuts read from the live actions of a window. show_manual and show_shortcuts look for an
 * existing window by object name among the direct children of the caller's top-level window and
 * make one only when none is found. Both windows are kept in the language in use: the manual
 * reloads when that language has changed, the table is rebuilt on each call of show_shortcuts.
 * Loading the manual has a fixed order, text first, then heading anchors and link colours, because
 * both are formats laid over the loaded text.
 */
#include "window/manual_window.h"

#include "language/language.h"
#include "toolkit/controls.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kallistor {

namespace {

// These names are how the show functions find a window made earlier. The constructors set the same
// constants; if the two differed, every call would make another window.
const QString manual_window_name = QStringLiteral("manual_window");
const QString shortcuts_dialog_name = QStringLiteral("shortcuts_dialog");

QString key_text(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}

// Fits `wanted` on the screen of `widget`, less a margin for the frame.
QSize fitted(const QWidget &widget, QSize wanted)
{
    // Each dimension is limited by itself. With 1024 x 768 available the limit is 984 x 708, so a
    // wanted 760 x 820 becomes 760 x 708.
    if (const QScreen *screen = widget.screen())
        return wanted.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    return wanted;
}

// The manual in a window of its own, shown in the language in use whenever it is
// shown or activated: the language may have changed in the main window meanwhile.
class ManualWindow final : public QWidget {
public:
    // Qt::Window gives it a frame of its own although it has a parent; the parent still owns and
    // deletes it.
    explicit ManualWindow(QWidget *parent)
        : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this))
    {
        setObjectName(manual_window_name);
        browser_->setObjectName(QStringLiteral("manual_browser"));
        // Links to a heading scroll to the anchors that name_headings sets; links to the outside
        // go to the desktop's handler rather than being loaded into the page.
        browser_->setOpenLinks(true);
        browser_->setOpenExternalLinks(true);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(browser_);
        auto *close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        close_key->setContext(Qt::WindowShortcut);
        connect(close_key, &QShortcut::activated, this, &QWidget::close);
        resize(fitted(*this, QSize(760, 820)));
        show_language_in_use();
    }

    // Returns early when the language is already shown. event() calls this on every activation,
    // and reloading the text each time would lose the reader's place. shown_ starts empty, so the
    // first call always loads.
    void show_language_in_use()
    {
        const Language language = language_in_use();
        if (shown_ && *shown_ == language)
            return;
        shown_ = language;
        setWindowTitle(to_qstring(i18n("Handbuch")));
        // Setting the text replaces the whole content, and with it the anchors and colours applied
        // before, so the two steps below must follow each time.
        browser_->setMarkdown(manual_text(language));
        name_headings(*browser_->document());
        colour_links();
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate ||
            event->type() == QEvent::LanguageChange)
            show_language_in_use();
        // The link colour is written into the text's formats and does not follow the palette by
        // itself, so a change from light to dark needs it computed again.
        if (event->type() == QEvent::PaletteChange)
            colour_links();
        return QWidget::event(event);
    }

private:
    // The links in the desktop's link colour where it reads on the page (4.5:1), else
    // that colour brought toward the text's as far as it takes: a dark palette's link
    // blue is often too dark for its page. The Markdown reader gave them the colour of
    // the palette at the time, whatever the page.
    void colour_links()
    {
        const QPalette &palette = browser_->palette();
        QTextCharFormat link;
        link.setForeground(readable_against(palette.color(QPalette::Link),
                                            palette.color(QPalette::Base),
                                            palette.color(QPalette::Text), 4.5));
        QTextDocument &document = *browser_->document();
        // Found first, coloured afterwards: colouring may split and join fragments.
        std::vector<std::pair<int, int>> links; // position, length
        // Only fragments with a target count; the headings are anchors too, but carry a name and
        // no target, and keep their colour. A link with a bold word in it can span several
        // fragments and then gives several entries.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (!it.fragment().charFormat().anchorHref().isEmpty())
                    links.emplace_back(it.fragment().position(), it.fragment().length());
        // Merging a format changes no characters, so the positions collected above stay valid
        // throughout the loop.
        for (const auto &[position, length] : links) {
            QTextCursor cursor(&document);
            cursor.setPosition(position);
            // Moves only the cursor's end and so selects the fragment: position 120 with length 8
            // selects from 120 to 128.
            cursor.setPosition(position + length, QTextCursor::KeepAnchor);
            // Merging sets the foreground alone; the link's target and its other formatting stay.
            cursor.mergeCharFormat(link);
        }
    }

    QTextBrowser *browser_;
    // The language of the text now loaded; empty until the first load.
    std::optional<Language> shown_;
};

// The list of keys; made anew whenever it is shown, so that it names the keys and
// the menu entries as the window has them then.
class ShortcutsDialog final : public QDialog {
public:
    // `window` is the one whose actions are listed. It is kept by reference and read again on each
    // fill, so it must outlive the dialog; show_shortcuts ensures this by passing the same window
    // as parent.
    ShortcutsDialog(QWidget *parent, const QWidget &window)
        : QDialog(parent), window_(window), table_(new QTableWidget(this))
    {
        setObjectName(shortcuts_dialog_name);
        table_->setObjectName(QStringLiteral("shortcut_table"));
        table_->setColumnCount(2);
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        // A long line wraps in its row rather than ending in an ellipsis.
        table_->setWordWrap(true);
        table_->verticalHeader()->hide();
        table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
        // The key column is as wide as its longest entry and the second takes the rest, so it is
        // the second whose text wraps when the dialog gets narrower.
        table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        table_->horizontalHeader()->setStretchLastSection(true);
        // Each row as high as its text wraps in the columns' widths of the moment
        // (the columns take their widths only once the dialog is laid out). Queued:
        // the header is still laying out its sections when it reports one.
        connect(
            table_->horizontalHeader(), &QHeaderView::sectionResized, table_,
            [this] { table_->resizeRowsToContents(); }, Qt::QueuedConnection);
        // The Close button has the reject role, so it ends the dialog the same way Escape does.
        // That hides the dialog without deleting it, and show_shortcuts finds it again.
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
        close_ = buttons->button(QDialogButtonBox::Close);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto *column = new QVBoxLayout(this);
        column->addWidget(table_);
        column->addWidget(buttons);
        resize(fitted(*this, QSize(720, 520)));
        // Last, because it writes to the button and the table set up above.
        fill();
    }

    // Writes every text anew, the title and the button included, so a dialog made in one language
    // can be shown again in another.
    void fill()
    {
        setWindowTitle(to_qstring(i18n("Tastenkürzel")));
        close_->setText(to_qstring(i18n("&Schließen")));
        table_->setHorizontalHeaderLabels({to_qstring(i18n("Taste")), to_qstring(i18n("Wirkung"))});
        const std::vector<ShortcutRow> rows = shortcut_rows(window_);
        table_->setRowCount(static_cast<int>(rows.size()));
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            const ShortcutRow &line = rows[static_cast<std::size_t>(row)];
            // The table owns its items and deletes the one it held in that cell before, so
            // refilling needs no clearing first.
            table_->setItem(row, 0, new QTableWidgetItem(line.keys));
            table_->setItem(row, 1, new QTableWidgetItem(line.action));
        }
        // Needed besides the connection in the constructor: new texts may wrap differently while
        // no column changes its width, and then no signal comes.
        table_->resizeRowsToContents();
    }

private:
    // The window whose actions are listed, not owned.
    const QWidget &window_;
    QTableWidget *table_;
    QPushButton *close_ = nullptr;
};

// A menu entry's text as a person reads it: no mnemonic, no "...", and without the
// step that the undo entries name after a colon ("Rückgängig: Struktur von ...").
QString entry_name(const QAction &entry)
{
    // With no icon text set, Qt derives it from the entry's text by removing the mnemonic's "&"
    // and the "...".
    QString name = entry.iconText();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    // A colon in first place is left alone, since cutting there would leave no name. In
    // "Rückgängig: Struktur" it stands at index 10 and the first ten characters remain.
    if (colon > 0)
        name.truncate(colon);
    return name.trimmed();
}

// Walks a menu depth first, in the order shown, and adds a row for each entry that has a key.
// `path` grows with each level: "Ansicht" and the entry "Sprache" give "Ansicht > Sprache", which
// is the path for the entries of that submenu. `listed` collects the actions already given a row.
void add_menu_rows(const QMenu &menu, const QString &path, std::vector<ShortcutRow> &rows,
                   QSet<const QAction *> &listed)
{
    for (const QAction *entry : menu.actions()) {
        if (entry->isSeparator())
            continue;
        const QString here = path + QStringLiteral(" > ") + entry_name(*entry);
        // An entry that opens a submenu gets no row itself; only its entries can.
        if (const QMenu *submenu = entry->menu()) {
            add_menu_rows(*submenu, here, rows, listed);
            continue;
        }
        // An action placed in two menus is listed once, under the menu reached first.
        if (entry->shortcuts().isEmpty() || listed.contains(entry))
            continue;
        listed.insert(entry);
        QStringList keys;
        for (const QKeySequence &key : entry->shortcuts())
            keys.append(key_text(key));
        rows.push_back({keys.join(QStringLiteral(", ")), here});
    }
}

} // namespace

// Every language other than English gets the German manual. The result is empty when the resource
// cannot be opened, and the window then shows an empty page.
QString manual_text(Language language)
{
    QFile file(language == Language::english ? QStringLiteral(":/manual/manual.en.md")
                                             : QStringLiteral(":/manual/manual.de.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Names each heading after its own text so that links inside the manual can jump to it. Links must
// be spelled by the rule below.
void name_headings(QTextDocument &document)
{
    std::map<QString, int> used;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0)
            continue;
        // Letters, digits, "-" and "_" stay in lower case, each space becomes "-", and anything
        // else is dropped. "Strom & Spannung" becomes "strom--spannung", with two hyphens, because
        // both spaces remain when the "&" goes.
        QString name;
        for (const QChar c : block.text().toLower()) {
            if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
                name.append(c);
            else if (c == QLatin1Char(' '))
                name.append(QLatin1Char('-'));
        }
        // Yields the count before this heading: the first "Beispiel" keeps the name "beispiel",
        // the second becomes "beispiel-1", the third "beispiel-2".
        const int repeats = used[name]++;
        if (repeats > 0)
            name += QStringLiteral("-%1").arg(repeats);
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat anchor;
        anchor.setAnchor(true);
        anchor.setAnchorNames({name});
        cursor.mergeCharFormat(anchor);
    }
}

// Builds the rows in the order shown: menu entries, the keys that work in every window, actions
// outside the menus, then the keys of the controls. The texts are translated at the time of the
// call, so a change of language needs a new call.
std::vector<ShortcutRow> shortcut_rows(const QWidget &window)
{
    std::vector<ShortcutRow> rows;
    QSet<const QAction *> listed;
    // A window of another kind has no menu bar to walk; its actions are then listed by the search
    // further down.
    if (const auto *main = qobject_cast<const QMainWindow *>(&window)) {
        if (const QMenuBar *bar = main->menuBar()) {
            for (const QAction *entry : bar->actions())
                if (const QMenu *menu = entry->menu())
                    add_menu_rows(*menu, entry_name(*entry), rows, listed);
        }
    }
    // The keys that work in every window, from the actions that say so.
    QStringList everywhere;
    // These keys are gathered into one extra row and not entered in `listed`, so each such action
    // also keeps its own row with its name.
    for (const QAction *entry : window.findChildren<QAction *>())
        if (entry->property(every_window_property).toBool())
            for (const QKeySequence &key : entry->shortcuts())
                everywhere.append(key_text(key));
    if (!everywhere.isEmpty())
        rows.push_back({everywhere.join(QStringLiteral(", ")),
                        to_qstring(i18n("Wirken auch im Zeigerdiagramm, in der Parameterstudie, "
                                        "im Handbuch und in dieser Liste, auf die Schaltung des "
                                        "Hauptfensters"))});
    // Keys of actions outside the menus, so that none goes unlisted.
    for (const QAction *entry : window.findChildren<QAction *>()) {
        // `listed` has to be filled by the menus first: the search finds their entries too, and
        // this check keeps them from appearing twice. Actions that open a menu are left out, as
        // they are above.
        if (entry->shortcuts().isEmpty() || listed.contains(entry) || entry->menu())
            continue;
        listed.insert(entry);
        QStringList keys;
        for (const QKeySequence &key : entry->shortcuts())
            keys.append(key_text(key));
        rows.push_back({keys.join(QStringLiteral(", ")), entry_name(*entry)});
    }

    // The keys of the controls: the toolkit's, not actions.
    const QString tab = key_text(QKeySequence(Qt::Key_Tab));
    const QString back_tab = key_text(QKeySequence(Qt::SHIFT | Qt::Key_Tab));
    const QString return_key = key_text(QKeySequence(Qt::Key_Return));
    // The rows from here on are fixed texts, not read from any control. Whoever changes how a
    // control reacts to a key must change its row by hand.
    rows.push_back(
        {tab + QStringLiteral(", ") + back_tab,
         to_qstring(i18n("Zum nächsten, vorigen Bedienelement; ein Zahlenfeld übernimmt dabei "
                         "seinen Wert"))});
    rows.push_back(
        {to_qstring(i18n("Pfeiltasten")),
         to_qstring(i18n("Auswahl in einer Gruppe von Optionsfeldern (Struktur, Eingabeart, "
                         "Anzeige ...)"))});
    rows.push_back({key_text(QKeySequence(Qt::Key_Space)),
                    to_qstring(i18n("Kästchen an- oder abwählen, Schaltfläche drücken"))});
    rows.push_back(
        {return_key, to_qstring(i18n("Im Zahlenfeld: Wert übernehmen und weiter zum nächsten"))});
    // Return has two rows because its effect depends on where the focus is.
    rows.push_back({return_key, to_qstring(i18n("Auf einer Schaltfläche: sie drücken"))});
    const QString arrows = to_qstring(i18n("Pfeiltasten"));
    // Keys paired in one row stand in the order of the effects named beside them, here Home for
    // the start and End for the end.
    const QString home_end = key_text(QKeySequence(Qt::Key_Home)) + QStringLiteral(", ") +
                             key_text(QKeySequence(Qt::Key_End));
    const QString left_right = key_text(QKeySequence(Qt::Key_Left)) + QStringLiteral(", ") +
                               key_text(QKeySequence(Qt::Key_Right));
    rows.push_back({arrows, to_qstring(i18n("Parameterstudie, Schieberegler: voriger, nächster "
                                            "Wert; jeder Wert rechnet das Hauptfenster neu"))});
    rows.push_back({key_text(QKeySequence(Qt::Key_PageUp)) + QStringLiteral(", ") +
                        key_text(QKeySequence(Qt::Key_PageDown)),
                    to_qstring(i18n("Parameterstudie, Schieberegler: ein Zehntel des Bereichs "
                                    "weiter, zurück"))});
    rows.push_back({home_end, to_qstring(i18n("Parameterstudie, Schieberegler: Anfang, Ende des "
                                              "Bereichs"))});
    rows.push_back({left_right, to_qstring(i18n("Parameterstudie, Diagramm: Cursor auf den "
                                                "vorigen, nächsten Punkt"))});
    rows.push_back({home_end, to_qstring(i18n("Parameterstudie, Diagramm: Cursor auf den ersten, "
                                              "letzten Punkt"))});
    // Written as translated text because it stands for many keys, one for each underlined letter,
    // and no single key sequence could name it.
    rows.push_back(
        {to_qstring(i18n("Alt + unterstrichener Buchstabe")),
         to_qstring(i18n("Öffnet das Menü oder wählt das Feld, die Schaltfläche so bezeichnet "
                         "(Menüs, Parameterstudie, Rückfragen)"))});
    rows.push_back({key_text(QKeySequence(Qt::Key_Escape)),
                    to_qstring(i18n("Schließt das Zeigerdiagramm, die Parameterstudie, das "
                                    "Handbuch, diese Liste und Meldungen"))});
    return rows;
}

// Starts from the top-level window of `parent`, so calls from different widgets of one window
// share one manual. Without a parent nothing can be looked up, and each call makes a new manual
// that deletes itself on closing. An owned manual is only hidden when closed and keeps its place
// in the text.
QWidget *show_manual(QWidget *parent)
{
    QWidget *owner = parent ? parent->window() : nullptr;
    ManualWindow *manual = nullptr;
    // The search is by name among plain widgets, so the cast checks the type; if it does not
    // match, a new manual is made.
    if (owner)
        manual = dynamic_cast<ManualWindow *>(
            owner->findChild<QWidget *>(manual_window_name, Qt::FindDirectChildrenOnly));
    if (!manual) {
        manual = new ManualWindow(owner);
        if (!owner) // nothing else would ever delete it
            manual->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A manual found again may still hold the former language; a new one has just loaded its text,
    // and the call does nothing.
    manual->show_language_in_use();
    manual->show();
    // Showing a window that is already visible does not bring it forward, so it is raised and
    // activated as well.
    manual->raise();
    manual->activateWindow();
    return manual;
}

// Null without a parent, since there is then no window whose keys could be listed.
QWidget *show_shortcuts(QWidget *parent)
{
    QWidget *owner = parent ? parent->window() : nullptr;
    if (!owner)
        return nullptr;
    auto *dialog = dynamic_cast<ShortcutsDialog *>(
        owner->findChild<QWidget *>(shortcuts_dialog_name, Qt::FindDirectChildrenOnly));
    if (!dialog)
        dialog = new ShortcutsDialog(owner, *owner);
    // Refilled on every call, because keys, entry names or the language may have changed since the
    // dialog was last shown.
    dialog->fill();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace kallistor
