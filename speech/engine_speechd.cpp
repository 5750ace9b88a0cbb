#include "speech/engine_speechd.h"

#include <fcntl.h>
#include <libspeechd.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "console/window.h"
#include "platform/platform.h"
#include "text/cp1252.h"

namespace speech {

namespace {

// One connection to the service, for one engine type.
struct Link {
    const char* connectionName;
    const char* module;  // nullptr: the desktop's default output module
    SPDConnection* connection = nullptr;
    std::atomic<size_t> clientId{0};
    std::atomic<long> sent{0};  // id of the last text handed over
    long settled = 0;           // texts up to this id count as finished (after a stop)
    // Written by libspeechd's thread and the watcher, read by the program's thread.
    std::atomic<long> finished{0};  // highest id ended or cancelled
    std::atomic<bool> lost{false};  // the service closed the connection
    int watchedSocket = -1;
    int quitPipe[2] = {-1, -1};
    std::thread watcher;
};

Link desktopLink{"desktop", nullptr};
Link naturalLink{"natural", "rhvoice"};

// How many 300 ms steps done waits for a text to end: a few seconds.
constexpr int doneSteps = 10;

// Called on libspeechd's thread: no libspeechd call here, only a note and a wake-up.
void noteFinished(size_t messageId, size_t clientId, SPDNotificationType) {
    for (Link* link : {&desktopLink, &naturalLink}) {
        if (link->clientId.load() != clientId) continue;
        long id = static_cast<long>(messageId);
        long seen = link->finished.load();
        while (id > seen && !link->finished.compare_exchange_weak(seen, id)) {
        }
        // A wait for a key, not only a wait for the end, must learn that the sound is over.
        if (link->finished.load() >= link->sent.load()) platform::setOutsideSoundBusy(false);
    }
    platform::postWakeUp();
}

// Waits on a copy of the connection's socket for the service to hang up; a
// dead daemon sends no notification, so this is how a wait learns of it.
void watchConnection(Link* link) {
    pollfd fds[2] = {{link->watchedSocket, POLLRDHUP, 0}, {link->quitPipe[0], POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) {
            link->lost = true;
            platform::setOutsideSoundBusy(false);
            platform::postWakeUp();
            return;
        }
    }
}

void closeLink(Link& link) {
    if (link.watcher.joinable()) {
        char quit = 1;
        if (write(link.quitPipe[1], &quit, 1) < 0) {
        }
        link.watcher.join();
    }
    for (int* fd : {&link.watchedSocket, &link.quitPipe[0], &link.quitPipe[1]})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    if (link.connection) spd_close(link.connection);
    link.connection = nullptr;
    link.clientId = 0;
    link.sent = 0;
    link.settled = 0;
    link.finished = 0;
    link.lost = false;
    platform::setOutsideSoundBusy(false);
}

bool moduleInstalled(SPDConnection* connection, const char* module) {
    char** modules = spd_list_modules(connection);
    if (!modules) return false;
    bool found = false;
    for (char** m = modules; *m; ++m) found = found || std::strcmp(*m, module) == 0;
    free_spd_modules(modules);
    return found;
}

std::vector<ServiceVoice> listVoices(SPDConnection* connection) {
    std::vector<ServiceVoice> voices;
    SPDVoice** list = spd_list_synthesis_voices(connection);
    if (!list) return voices;
    for (SPDVoice** v = list; *v; ++v)
        voices.push_back({(*v)->name ? (*v)->name : "", (*v)->language ? (*v)->language : "",
                          (*v)->variant ? (*v)->variant : ""});
    free_spd_voices(list);
    return voices;
}

bool startLink(Link& link, int voice, int rate) {
    closeLink(link);
    // A daemon that dies while we write must not end the program.
    signal(SIGPIPE, SIG_IGN);
    char* error = nullptr;
    link.connection =
        spd_open2("quadrim", link.connectionName, nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    std::free(error);
    if (!link.connection) return false;
    SPDConnection* c = link.connection;
    if (link.module &&
        (!moduleInstalled(c, link.module) || spd_set_output_module(c, link.module) != 0)) {
        closeLink(link);
        return false;
    }
    std::vector<ServiceVoice> voices = orderServiceVoices(listVoices(c));
    if (voices.empty()) {
        closeLink(link);
        return false;
    }
    ServiceVoiceChoice choice = chooseServiceVoice(voice, rate, static_cast<int>(voices.size()));
    const ServiceVoice& chosen = voices[static_cast<size_t>(choice.index)];
    // The language first: setting it afterwards would bring back that language's default voice.
    if (!chosen.language.empty()) spd_set_language(c, chosen.language.c_str());
    spd_set_synthesis_voice(c, chosen.name.c_str());
    spd_set_voice_rate(c, choice.rate);
    int id = spd_get_client_id(c);
    link.clientId = id > 0 ? static_cast<size_t>(id) : 0;
    c->callback_end = noteFinished;
    c->callback_cancel = noteFinished;
    if (spd_set_notification_on(c, SPD_END) != 0 || spd_set_notification_on(c, SPD_CANCEL) != 0) {
        closeLink(link);
        return false;
    }
    link.watchedSocket = fcntl(c->socket, F_DUPFD_CLOEXEC, 0);
    if (link.watchedSocket < 0 || pipe2(link.quitPipe, O_CLOEXEC) != 0) {
        closeLink(link);
        return false;
    }
    link.watcher = std::thread(watchConnection, &link);
    return true;
}

void speakOn(Link& link, const std::string& text) {
    if (!link.connection || link.lost) return;
    std::string utf8 = text::cp1252ToUtf8(text.empty() ? std::string(" ") : text);
    int id = spd_say(link.connection, SPD_MESSAGE, utf8.c_str());
    if (id < 0) {
        // The service no longer answers: treat it as gone, so nothing waits for it.
        link.lost = true;
        platform::setOutsideSoundBusy(false);
        return;
    }
    link.sent = id;
    platform::setOutsideSoundBusy(true);
    // The end may have come before the id was known here.
    if (link.finished.load() >= id) platform::setOutsideSoundBusy(false);
}

bool linkBusy(Link& link) {
    bool busy = link.connection && !link.lost && link.finished.load() < link.sent &&
                link.settled < link.sent;
    if (!busy) platform::setOutsideSoundBusy(false);
    return busy;
}

void stopLink(Link& link) {
    if (!link.connection || link.lost) return;
    spd_cancel(link.connection);
    link.settled = link.sent;
    platform::setOutsideSoundBusy(false);
    console::delayMs(50);
}

void doneLink(Link& link) {
    // A key does not shorten this wait: the text ends, or the service goes away,
    // or, after doneSteps steps, it is taken for hung (its socket open, nothing
    // coming back) and given up, so the built-in path speaks from now on.
    for (int step = 0; linkBusy(link); ++step) {
        if (step == doneSteps) {
            link.lost = true;
            platform::setOutsideSoundBusy(false);
            break;
        }
        console::delayMs(300);
    }
    closeLink(link);
}

const EngineAdapter desktopAdapter = {
    "speech-dispatcher",
    [](int voice, int rate, int) { return startLink(desktopLink, voice, rate); },
    [](const std::string& text) { speakOn(desktopLink, text); },
    [](BusyMode) { return linkBusy(desktopLink); },
    [] { stopLink(desktopLink); },
    [] { doneLink(desktopLink); },
    false,
    [] { return desktopLink.lost.load(); },
};

const EngineAdapter naturalAdapter = {
    "speech-dispatcher-rhvoice",
    [](int voice, int rate, int) { return startLink(naturalLink, voice, rate); },
    [](const std::string& text) { speakOn(naturalLink, text); },
    [](BusyMode) { return linkBusy(naturalLink); },
    [] { stopLink(naturalLink); },
    [] { doneLink(naturalLink); },
    false,
    [] { return naturalLink.lost.load(); },
};

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int languageGroup(const ServiceVoice& v) {
    std::string lang = lowerCase(v.language);
    if (lang == "pt-br" || lang == "pt_br") return 0;
    if (lang == "pt" || lang.rfind("pt-", 0) == 0 || lang.rfind("pt_", 0) == 0) return 1;
    return 2;
}

}  // namespace

const EngineAdapter* speechDispatcherAdapter() {
    return &desktopAdapter;
}
const EngineAdapter* speechDispatcherNaturalAdapter() {
    return &naturalAdapter;
}

std::vector<ServiceVoice> orderServiceVoices(std::vector<ServiceVoice> voices) {
    std::stable_sort(voices.begin(), voices.end(), [](const auto& a, const auto& b) {
        return languageGroup(a) < languageGroup(b);
    });
    return voices;
}

ServiceVoiceChoice chooseServiceVoice(int voice, int rate, int count) {
    if (voice < 1 || voice > count) return {0, 0};
    return {voice - 1, std::clamp(rate, -10, 10) * 10};
}

}  // namespace speech
