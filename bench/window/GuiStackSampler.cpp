#include "bench/window/GuiStackSampler.h"

#include <cxxabi.h>
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>

namespace bench {

namespace {

constexpr int maxDepth = 64;
constexpr std::int64_t intervalNs = 10'000'000;
constexpr std::size_t maxSamples = 20000;

// A stack in flight: written by the signal handler on the thread sampled, read by the watchdog
// once filled is set. The watchdog samples one thread at a time; the GUI thread has a slot of
// its own, so that another thread's handler running late (after a wait in the kernel that the
// watchdog gave up on) cannot write into a sample of the GUI thread.
struct Slot {
    void* frames[maxDepth];
    std::atomic<int> depth{0};
    std::atomic<bool> filled{false};
};
Slot guiSlot;
Slot otherSlot;
pid_t guiThread;

pid_t threadId()
{
    return pid_t(syscall(SYS_gettid));
}

// The process's other threads than these two.
std::vector<pid_t> otherThreads(pid_t first, pid_t second)
{
    std::vector<pid_t> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return threads;
    while (const dirent* entry = readdir(tasks)) {
        const pid_t id = pid_t(std::atoi(entry->d_name));
        if (id > 0 && id != first && id != second)
            threads.push_back(id);
    }
    closedir(tasks);
    return threads;
}

struct Frame {
    QString name;         // the function, without its parameter list; empty when unknown
    bool program = false; // the program's own code (not this benchmark's, nor a library's)
};

QString withoutParameters(QString name)
{
    name.remove(QStringLiteral("(anonymous namespace)::"));
    const int parameters = name.indexOf(QLatin1Char('('));
    if (parameters > 0)
        name.truncate(parameters);
    return name;
}

// A function of the executable, from its debug information: the program's own code unless it
// is this benchmark's, a library's inline code (system headers) or generated glue.
Frame programFrame(const QString& function, const QString& file)
{
    Frame frame{withoutParameters(function), false};
    frame.program =
        !frame.name.isEmpty() && frame.name != QLatin1String("??") &&
        !file.startsWith(QLatin1String("/usr/")) && !file.contains(QLatin1String("/bench/")) &&
        !file.contains(QLatin1String("_autogen/")) && !file.startsWith(QLatin1String("??"));
    return frame;
}

// The inlined chains of the executable's code addresses (offsets into it), innermost first,
// as addr2line reads them from the debug information.
std::map<std::uintptr_t, std::vector<Frame>>
nameProgramAddresses(const std::set<std::uintptr_t>& offsets)
{
    std::map<std::uintptr_t, std::vector<Frame>> names;
    QProcess addr2line;
    addr2line.start(QStringLiteral("addr2line"),
                    {QStringLiteral("-a"), QStringLiteral("-f"), QStringLiteral("-C"),
                     QStringLiteral("-i"), QStringLiteral("-e"),
                     QStringLiteral("/proc/%1/exe").arg(QCoreApplication::applicationPid())});
    if (!addr2line.waitForStarted())
        return names;
    QByteArray input;
    for (std::uintptr_t offset : offsets)
        input += "0x" + QByteArray::number(qulonglong(offset), 16) + '\n';
    addr2line.write(input);
    addr2line.closeWriteChannel();
    addr2line.waitForFinished(-1);
    // "0x<address>", then pairs of function and file:line lines, innermost first.
    const QStringList lines = QString::fromLocal8Bit(addr2line.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<Frame>* chain = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("0x"))) {
            chain = &names[std::uintptr_t(lines[i].mid(2).toULongLong(nullptr, 16))];
        } else if (chain && i + 1 < lines.size()) {
            chain->push_back(programFrame(lines[i], lines[i + 1]));
            ++i;
        }
    }
    return names;
}

bool isAny(const QString& name, std::initializer_list<const char*> parts)
{
    return std::any_of(parts.begin(), parts.end(),
                       [&](const char* part) { return name.contains(QLatin1String(part)); });
}

// One sample's kind: what the GUI thread was waiting for or working on, named by the program's
// functions on its stack (innermost first).
QString classify(const std::vector<Frame>& frames)
{
    const auto find = [&](std::initializer_list<const char*> parts) {
        return std::find_if(frames.begin(), frames.end(),
                            [&](const Frame& f) { return isAny(f.name, parts); });
    };
    // The program's functions from the anchor outwards: the innermost, the first outside the
    // framework (zor::), the one the outermost called and the outermost (the event's handler).
    const auto programFrom = [&](std::vector<Frame>::const_iterator from) {
        QStringList path;
        for (auto it = from; it != frames.end(); ++it)
            if (it->program && (path.isEmpty() || path.last() != it->name))
                path << it->name;
        if (path.isEmpty())
            return QStringLiteral("Qt's own code");
        const auto owner = std::find_if(path.begin(), path.end(), [](const QString& name) {
            return !name.startsWith(QLatin1String("zor::"));
        });
        QStringList shown{path.first()};
        if (owner != path.end() && *owner != shown.last())
            shown << *owner;
        if (path.size() > 1 && path[path.size() - 2] != shown.last() &&
            path.indexOf(shown.last()) < path.size() - 2)
            shown << path[path.size() - 2];
        if (path.last() != shown.last())
            shown << path.last();
        QString text = shown.first();
        for (int i = 1; i < shown.size(); ++i)
            text += (i == shown.size() - 1 ? QStringLiteral(" from ") : QStringLiteral(" in ")) +
                    shown[i];
        return text;
    };

    auto at = find({"QThread::wait"});
    if (at != frames.end())
        return QStringLiteral("wait: for a worker thread to finish (QThread::wait) in ") +
               programFrom(at);
    at = find({"QTextEdit::setHtml", "QTextEdit::setDocument", "QtRTextWidget::showParsed"});
    if (at != frames.end())
        return QStringLiteral("GUI work: a report's text pushed to its widget (") +
               programFrom(at) + QLatin1Char(')');
    at = find({"__lll_lock_wait", "pthread_mutex_lock", "lockInternal", "pthread_cond_",
               "QWaitCondition::wait", "QReadWriteLock", "pthread_rwlock", "QSemaphore::acquire"});
    if (at != frames.end())
        return QStringLiteral("wait: for a lock in ") + programFrom(at);
    at = find({"sqlite3"});
    if (at != frames.end())
        return QStringLiteral("GUI work: a study-database statement in ") + programFrom(at);
    return QStringLiteral("GUI work: ") + programFrom(frames.begin());
}

// What another thread was doing while the GUI thread waited for a lock: its work named as the
// GUI thread's is, or empty when it waited itself or ran none of the program's code (an idle
// event loop, a pool's idle worker).
QString otherThreadWork(const std::vector<Frame>& frames)
{
    if (std::none_of(frames.begin(), frames.end(), [](const Frame& f) { return f.program; }))
        return QString();
    const QString kind = classify(frames);
    const QString work = QStringLiteral("GUI work: ");
    return kind.startsWith(work) ? kind.mid(work.size()) : QString();
}

// Records the stack of the thread it runs on, as a signal handler.
void recordStack(int)
{
    const int saved = errno;
    Slot& slot = threadId() == guiThread ? guiSlot : otherSlot;
    slot.depth.store(backtrace(slot.frames, maxDepth), std::memory_order_relaxed);
    slot.filled.store(true, std::memory_order_release);
    errno = saved;
}

} // namespace

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

GuiStackSampler::GuiStackSampler(const std::atomic<std::int64_t>& heartbeat) : heartbeat_(heartbeat)
{
    guiThread = threadId();
    // The first call loads the unwinder, which a signal handler must not do.
    void* warmUp[4];
    backtrace(warmUp, 4);
    struct sigaction action {};
    action.sa_handler = recordStack;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, nullptr);
    watchdog_ = std::thread([this] { watch(); });
}

GuiStackSampler::~GuiStackSampler()
{
    stopping_ = true;
    watchdog_.join();
    signal(SIGUSR2, SIG_DFL);
}

void GuiStackSampler::beginStep()
{
    {
        std::lock_guard<std::mutex> lock(samplesLock_);
        samples_.clear();
    }
    active_ = true;
}

void GuiStackSampler::endStep()
{
    active_ = false;
}

GuiStackSampler::Taken GuiStackSampler::sampleOnce(pid_t thread, Stack* stack)
{
    Slot& slot = thread == guiThread ? guiSlot : otherSlot;
    slot.filled.store(false, std::memory_order_relaxed);
    if (syscall(SYS_tgkill, getpid(), thread, SIGUSR2) != 0)
        return Taken::Gone;
    const std::int64_t deadline = steadyNanoseconds() + 200'000'000;
    while (!slot.filled.load(std::memory_order_acquire)) {
        if (steadyNanoseconds() > deadline)
            return Taken::Lost;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    stack->assign(slot.frames, slot.frames + slot.depth.load(std::memory_order_relaxed));
    return Taken::Yes;
}

bool GuiStackSampler::sampleAll(Sample* sample, bool* othersLost)
{
    if (sampleOnce(guiThread, &sample->gui) != Taken::Yes)
        return false;
    if (*othersLost)
        return true;
    for (pid_t thread : otherThreads(guiThread, threadId())) {
        Stack stack;
        const Taken taken = sampleOnce(thread, &stack);
        if (taken == Taken::Lost) {
            // Its handler may still write the other threads' slot: none of them again this step.
            *othersLost = true;
            sample->others.clear();
            return true;
        }
        if (taken == Taken::Yes)
            sample->others.push_back(std::move(stack));
    }
    return true;
}

void GuiStackSampler::watch()
{
    std::int64_t sampledGap = -1;
    std::int64_t lastSample = 0;
    std::size_t taken = 0;
    bool lost = false;
    bool othersLost = false;
    while (!stopping_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!active_) {
            taken = 0;
            lost = false;
            othersLost = false;
            continue;
        }
        const std::int64_t beat = heartbeat_.load(std::memory_order_acquire);
        const std::int64_t now = steadyNanoseconds();
        if (lost || taken >= maxSamples || now - beat < thresholdNs ||
            (beat == sampledGap && now - lastSample < intervalNs))
            continue;
        Sample sample;
        if (!sampleAll(&sample, &othersLost)) {
            // A handler that never ran might still write the slot: no more samples this step.
            lost = true;
            continue;
        }
        if (heartbeat_.load(std::memory_order_acquire) != beat)
            continue; // the gap ended while the stack was taken
        sampledGap = beat;
        lastSample = now;
        ++taken;
        std::lock_guard<std::mutex> lock(samplesLock_);
        samples_[beat].push_back(std::move(sample));
    }
}

QString GuiStackSampler::describeGap(std::int64_t gapStart, QStringList* stackTexts) const
{
    std::vector<Sample> samples;
    {
        std::lock_guard<std::mutex> lock(samplesLock_);
        const auto it = samples_.find(gapStart);
        if (it == samples_.end())
            return QString();
        samples = it->second;
    }
    // Frame 0 is the handler (in the executable), frame 1 the kernel's signal return; frame 2
    // is where the thread was interrupted, the others are return addresses (one past their
    // call, hence the - 1).
    Dl_info handler{};
    if (samples.empty() || samples.front().gui.size() < 3 ||
        !dladdr(samples.front().gui[0], &handler))
        return QString();
    const auto offsetOf = [&](const Stack& stack, std::size_t i) {
        return std::uintptr_t(stack[i]) - std::uintptr_t(handler.dli_fbase) - (i > 2 ? 1 : 0);
    };
    const auto inProgram = [&](void* address) {
        Dl_info info{};
        return dladdr(address, &info) && info.dli_fbase == handler.dli_fbase;
    };
    std::set<std::uintptr_t> offsets;
    const auto addOffsets = [&](const Stack& stack) {
        for (std::size_t i = 2; i < stack.size(); ++i)
            if (inProgram(stack[i]))
                offsets.insert(offsetOf(stack, i));
    };
    for (const Sample& sample : samples) {
        addOffsets(sample.gui);
        for (const Stack& other : sample.others)
            addOffsets(other);
    }
    const auto programNames = nameProgramAddresses(offsets);
    const auto framesOf = [&](const Stack& stack) {
        std::vector<Frame> frames;
        for (std::size_t i = 2; i < stack.size(); ++i) {
            if (inProgram(stack[i])) {
                const auto named = programNames.find(offsetOf(stack, i));
                if (named != programNames.end())
                    frames.insert(frames.end(), named->second.begin(), named->second.end());
                continue;
            }
            // A library's function, by its exported name.
            Dl_info info{};
            Frame frame;
            if (dladdr(stack[i], &info) && info.dli_sname) {
                int status = 0;
                char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
                frame.name = withoutParameters(
                    QString::fromLatin1(status == 0 && demangled ? demangled : info.dli_sname));
                std::free(demangled);
            }
            frames.push_back(frame);
        }
        return frames;
    };

    std::map<QString, int> counts;
    for (const Sample& sample : samples) {
        const std::vector<Frame> frames = framesOf(sample.gui);
        if (stackTexts) {
            QStringList names;
            for (const Frame& f : frames)
                if (!f.name.isEmpty())
                    names << (f.program ? QStringLiteral("*") : QString()) + f.name;
            *stackTexts << names.join(QStringLiteral(" < "));
        }
        QString kind = classify(frames);
        // For a wait on the connection, what the other threads were doing: one of them holds it.
        if (kind.contains(QLatin1String("ConnectionMutex::lock"))) {
            QStringList others;
            for (const Stack& other : sample.others) {
                const QString work = otherThreadWork(framesOf(other));
                if (!work.isEmpty() && !others.contains(work))
                    others << work;
            }
            kind += others.isEmpty() ? QStringLiteral(" [no other thread in the program's code]")
                                     : QStringLiteral(" [meanwhile on other threads: ") +
                                           others.join(QStringLiteral("; ")) + QLatin1Char(']');
        }
        ++counts[kind];
    }
    std::vector<std::pair<int, QString>> ranked;
    for (const auto& [label, count] : counts)
        ranked.emplace_back(count, label);
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    const int total = int(samples.size());
    QStringList parts;
    for (std::size_t i = 0; i < ranked.size() && i < 3; ++i)
        if (i == 0 || ranked[i].first * 5 >= total)
            parts << QStringLiteral("%1 (%2 of %3 samples)")
                         .arg(ranked[i].second)
                         .arg(ranked[i].first)
                         .arg(total);
    return parts.join(QStringLiteral("; "));
}

} // namespace bench
