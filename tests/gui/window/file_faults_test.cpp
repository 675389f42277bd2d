// The window's files when the disk fails: saving and exporting onto a full disk (a
// real 64 KiB tmpfs as root, or injected ENOSPC anywhere) keep the old file byte for
// byte, say why, and keep the title's unsaved mark; opening a FIFO does not wait
// for a writer.

#include "gui_test_support.h"
#include "program_window.h"

#include "../../core/files/full_file_system.h"
#include "files/file_io.h"
#include "toolkit/controls.h"
#include "window/form1.h"
#include "window/main_window.h"

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace kallistor {
namespace {

using test::read_all;

const QByteArray old_bytes = "the old file, kept byte for byte\n";


class FileFaults : public test::ProgramWindow {
protected:
    void TearDown() override { set_file_system_calls(system_file_calls()); }

    void trigger(const char *action)
    {
        auto *found = window->findChild<QAction *>(QString::fromLatin1(action));
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }

    // The one error message shown since the last call names the file and `reason`.
    void expect_error(const char *file, const std::string &reason)
    {
        ASSERT_EQ(recorder.messages.size(), 1U);
        EXPECT_EQ(recorder.messages[0].kind, MessageKind::error);
        EXPECT_EQ(recorder.messages[0].text, std::string("Die Datei „") + file +
                                                 "“ konnte nicht geschrieben werden: " + reason +
                                                 ".");
        recorder.messages.clear();
    }

    // Saves the circuit to `dir`/circuit.json and changes it, puts old files beside;
    // then `fail` makes the disk fail and Speichern, Speichern unter and Exportieren
    // > Text each keep the old file, show the reason and keep the unsaved mark.
    void check_failing_disk(const QString &dir, const std::function<void()> &fail,
                            const std::string &reason)
    {
        const QString circuit = dir + "/circuit.json";
        answers.file = circuit;
        ASSERT_TRUE(window->save());
        const QByteArray saved = read_all(circuit);
        ASSERT_FALSE(saved.isEmpty());
        test::write_all(dir + "/other.json", old_bytes);
        test::write_all(dir + "/report.txt", old_bytes);
        QTest::mouseClick(&window->form().check_box("CB_l3auf"), Qt::LeftButton, {}, QPoint(6, 8));
        window->refresh_title();
        ASSERT_TRUE(window->isWindowModified());
        fail();

        trigger("action_save");
        expect_error("circuit.json", reason);
        EXPECT_EQ(read_all(circuit), saved);

        answers.file = dir + "/other.json";
        trigger("action_save_as");
        expect_error("other.json", reason);
        EXPECT_EQ(read_all(dir + "/other.json"), old_bytes);
        EXPECT_EQ(window->file_path(), circuit) << "the window still names the saved file";

        answers.file = dir + "/report.txt";
        trigger("action_export_txt");
        expect_error("report.txt", reason);
        EXPECT_EQ(read_all(dir + "/report.txt"), old_bytes);

        window->refresh_title();
        EXPECT_TRUE(window->has_unsaved_changes());
        EXPECT_TRUE(window->isWindowModified());
        EXPECT_TRUE(window->windowTitle().startsWith("circuit.json[*]"));
        const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : left)
            EXPECT_TRUE(name == "circuit.json" || name == "other.json" || name == "report.txt" ||
                        name == "filler" || name == "settings.ini")
                << "left behind: " << name.toStdString();
    }

};

TEST_F(FileFaults, AFullDiskKeepsTheOldFiles)
{
    const test::FullFileSystem full;
    if (!full.mounted())
        GTEST_SKIP() << full.reason();
    const QString dir = QString::fromStdString(full.dir().string());
    check_failing_disk(dir, [&] { full.fill(0); }, kallistor::system_reason(ENOSPC));
}

TEST_F(FileFaults, AnInjectedDiskFaultKeepsTheOldFiles)
{
    check_failing_disk(
        folder.path(),
        [] {
            FileSystemCalls calls = system_file_calls();
            calls.write = [](int, const void *, std::size_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            };
            set_file_system_calls(calls);
        },
        kallistor::system_reason(ENOSPC));
}

TEST_F(FileFaults, AFailingSyncKeepsTheOldFiles)
{
    check_failing_disk(
        folder.path(),
        [] {
            FileSystemCalls calls = system_file_calls();
            calls.fsync = [](int) {
                errno = EIO;
                return -1;
            };
            set_file_system_calls(calls);
        },
        kallistor::system_reason(EIO));
}

// Needs MainWindow::open_file to read through read_regular_file. A window that waited
// for a writer would be freed by the helper, which opens the FIFO for writing whenever
// a reader waits: a regression then fails on the message instead of hanging.
TEST_F(FileFaults, OpeningAFifoDoesNotWaitForAWriter)
{
    const QString fifo = folder.filePath("circuit.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    std::atomic<bool> done{false};
    std::thread rescuer([&] {
        const QByteArray name = QFile::encodeName(fifo);
        while (!done) {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const bool opened = window->open_file(fifo);
    done = true;
    rescuer.join();

    EXPECT_FALSE(opened);
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::error);
    EXPECT_EQ(recorder.messages[0].text,
              "Die Datei „circuit.json“ kann nicht geöffnet werden.\rSie ist keine gewöhnliche "
              "Datei, sondern eine benannte Pipe (FIFO).");
    EXPECT_TRUE(window->file_path().isEmpty());
}

} // namespace
} // namespace kallistor
