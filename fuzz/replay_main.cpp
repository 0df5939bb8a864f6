// Runs a fuzz target without libFuzzer: every file of the seed corpus first, then mutations of
// them (bit flips, cuts, repeats, splices and tokens of the format) until the time is up. The
// mutations come from a fixed seed, so a run can be repeated; an input that brings the process
// down is written to "crash-input" in the working folder before the fault is reported.
//
//   fuzz_x [--seconds N] [--seed N] corpus-folder...

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

// These are libFuzzer's own entry point names, so a fuzz target links unchanged with libFuzzer or
// with the main below.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// The input now being run, kept in a global because a signal handler receives only the signal
// number. It borrows the caller's array and is null between runs.
const QByteArray *g_current = nullptr;

// Uses bare open, write and close, since buffered output and memory allocation are not allowed in
// a signal handler. An earlier crash-input is overwritten.
void writeCrashInput(int sig)
{
    if (g_current) {
        const int fd = ::open("crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ssize_t written = ::write(fd, g_current->constData(), size_t(g_current->size()));
            (void)written;
            ::close(fd);
        }
    }
    // With the default action restored, raising the signal again ends the process by the original
    // fault, so whoever started it sees the real signal and not a normal exit.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The pointer is set before the target is called and cleared after it returns, so a fault in
// between can be tied to this input.
void run(const QByteArray &input)
{
    g_current = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
    g_current = nullptr;
}

const char *const Tokens[] = {
    "{", "}", "\\", "\\par ", "\\pard", "\\plain", "\\b", "\\i0", "\\fs-5", "\\f99999", "\\cf3", "\\u-1?", "\\u65535 ",
    "\\uc5", "\\'ff", "\\'", "\\bin5 ", "\\bin-1", "\\bin99999999 ", "{\\*\\x ", "{\\pict\\pngblip ", "{\\pict\\dibitmap0 28000000",
    "{\\field{\\*\\fldinst MERGEFIELD \"a\"}{\\fldrslt x}}", "{\\*\\pelkfieldno 7}", "{\\*\\pelkpicsize 1 2}",
    "INCLUDEPICTURE \"/x\" \\\\d", "\\trowd", "\\cellx100", "\\cellx-1", "\\intbl", "\\cell", "\\row", "\\nestcell",
    "\\itap2", "{\\fonttbl{\\f0\\fcharset128 A;}}", "{\\colortbl;\\red255;}", "{\\info{\\title t}{\\doccomm c}}",
    "{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0}}}", "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}",
    "\\ls1", "\\ilvl8", "{\\*\\pn\\pnlvlblt{\\pntxtb o}}", "\\tx720", "\\tqdec", "\\sl-240", "\\slmult1", "\\page",
    "\\pagebb", "\\sect", "\\line", "\\tab", "{\\footer{\\field{\\*\\fldinst PAGE}}}", "\\ansicpg932", "\\paperw0",
    "\\margl99999999999", "\\landscape", "\\v", "\\super", "\\highlight2", "\\cbpat1", "\r\n", "\xff\xfe", "\0",
    "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt y}}", "\\levelstartat10", "\\listid9", "\\pnstart7", "\\'0c",
    "{\\listtext 3.\\tab}", "\\cpg65001", "\\fcharset78",
    // The memo-column form.
    "<table>", "<tr>", "<td>", "</td>", "</tr>", "</table>", "<p>", "</p>", "<br />", "<ol><li>", "<a href=\"pelk-field:1/x;u1;c0\">",
    "<a href=\"http://x\">", "</a>", "-qt-user-state:0;", "&quot;standIn&quot;:true", "&quot;afterTable&quot;:true", "\xe2\x80\x8b",
};

// Copies one corpus file and applies 1 to 8 random edits to the copy. The result depends only on
// the corpus, its order and the state of the generator, which is what makes a run repeatable.
QByteArray mutate(const std::vector<QByteArray> &corpus, std::mt19937 &rng)
{
    // Gives an index from 0 to n-1, and 0 for n = 0, where the modulo would divide by zero.
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    QByteArray data = corpus[pick(corpus.size())];
    const int steps = 1 + int(rng() % 8);
    for (int s = 0; s < steps; ++s) {
        const qsizetype at = data.isEmpty() ? 0 : qsizetype(pick(size_t(data.size())));
        switch (rng() % 7) {
        case 0:
            // Flips a single bit; after a cut to nothing there may be no byte to flip.
            if (!data.isEmpty())
                data[at] = char(data[at] ^ (1 << (rng() % 8)));
            break;
        case 1:
            data.remove(at, qsizetype(pick(64)));
            break;
        case 2:
            data.insert(at, Tokens[pick(std::size(Tokens))]);
            break;
        case 3: {
            // Repeats a piece of at most 127 bytes 1 to 16 times in front of itself. The length is
            // held to what remains: at offset 7 of 10 bytes it is at most 3.
            const qsizetype len = std::min<qsizetype>(data.size() - at, qsizetype(pick(128)));
            data.insert(at, data.mid(at, len).repeated(1 + int(rng() % 16)));
            break;
        }
        case 4: {
            const QByteArray &other = corpus[pick(corpus.size())];
            // The start may equal the other file's size, in which case the splice is empty.
            const qsizetype from = qsizetype(pick(size_t(other.size()) + 1));
            data.insert(at, other.mid(from, qsizetype(pick(256))));
            break;
        }
        case 5:
            // Up to 63 equal braces in a row give deep nesting or many unmatched group ends.
            data.insert(at, QByteArray(int(pick(64)), rng() % 2 ? '{' : '}'));
            break;
        default:
            // An offset of 0 leaves an empty array, which the remaining steps must still accept.
            data.truncate(at);
            break;
        }
        // Checked after each step, because repeats and splices would otherwise let the input keep
        // growing; a larger corpus file is cut at its first step as well.
        if (data.size() > 256 * 1024)
            data.truncate(256 * 1024);
    }
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    int seconds = 5;
    unsigned seed = 20240601;
    QStringList folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else
            folders << QString::fromLocal8Bit(argv[i]);
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS})
        std::signal(sig, writeCrashInput);

    std::vector<QByteArray> corpus;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        // Sorted by name because mutate picks files by index: the same seed gives the same inputs
        // only with the same files in the same order.
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                corpus.push_back(file.readAll());
        }
    }
    // mutate indexes the corpus without a check of its own, so an empty one must end here.
    if (corpus.empty()) {
        std::fprintf(stderr, "no corpus files in the folders given\n");
        return 2;
    }
    for (const QByteArray &input : corpus)
        run(input);

    std::mt19937 rng(seed);
    QElapsedTimer timer;
    timer.start();
    long runs = 0;
    // The time is looked at only between runs, so a slow input can overrun it. The seed fixes the
    // sequence of inputs, but the speed of the machine decides how many of them are reached.
    while (timer.elapsed() < qint64(seconds) * 1000) {
        run(mutate(corpus, rng));
        ++runs;
    }
    std::printf("%zu corpus files, %ld mutations in %d s, seed %u: no fault\n", corpus.size(), runs, seconds, seed);
    return 0;
}
