#include "speech/engine_speechd.h"

#include <fcntl.h>
#include <libspeechd.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "console/keyboard.h"
#include "console/window.h"
#include "platform/platform.h"
#include "sound/wavplay.h"
#include "speech/peer_calls.h"
#include "text/cp1252.h"

namespace speech {

namespace {

// What the calls' thread works on. Shared with it, since a call the service
// never answers may outlive the link that made it.
struct Session {
    const char* module = nullptr;  // the link's, nullptr: the desktop's default
    SPDConnection* connection = nullptr;
    std::atomic<int> socket{-1};  // the connection's socket, once open
    bool started = false;
    std::atomic<int> answers{0};  // calls of the start the service has answered so far
    // The start's calls are over, the voice list's too. Until then the socket
    // is never shut: a list call whose answer breaks off may crash inside
    // libspeechd.
    std::atomic<bool> startOver{false};
    std::atomic<bool> noVoices{false};  // the voice list came back empty
    int clientId = 0;
    int lastId = -1;  // what the last spd_say gave
};

// One connection to the service, for one engine type. Every libspeechd call
// runs on the link's call thread, and the program's thread waits for each at
// most a bounded time: a service that accepts and never answers is given up,
// like one that went away.
struct Link {
    const char* connectionName;
    const char* module;  // nullptr: the desktop's default output module
    std::shared_ptr<Session> session;
    std::unique_ptr<PeerCalls> calls;
    std::atomic<size_t> clientId{0};
    std::atomic<long> sent{0};  // id of the last text handed over
    long settled = 0;           // texts up to this id count as finished (after a stop)
    // Written by libspeechd's thread and the watcher, read by the program's thread.
    std::atomic<long> finished{0};  // highest id ended or cancelled
    std::atomic<long> begun{0};     // highest id the service began to speak
    // When the last text went out, and how long it may go without ending or a
    // sign of speaking before the service counts as taking texts and never
    // sounding them.
    std::chrono::steady_clock::time_point sentAt;
    std::chrono::milliseconds silenceLimit{0};
    std::atomic<bool> lost{false};  // the service closed the connection, or stopped answering
    int watchedSocket = -1;
    int quitPipe[2] = {-1, -1};
    std::thread watcher;
    // While a text plays, a question is put to the service now and then: one
    // left unanswered too long means a service that hangs (its socket open,
    // no end notice coming).
    uint64_t probe = 0;  // ticket of the question out, 0: none
    std::chrono::steady_clock::time_point probeSent;
    // The voice a VOZ number names is chosen after the start, on the call
    // thread, since reading the service's voice list can take seconds (one
    // byte at a time, thousands of voices); the first text waits for it. 0:
    // nothing to wait for.
    uint64_t voiceChoice = 0;
    // A session closed while its voice list was still being read: the service
    // answers nobody else until that list is out, so the next start waits.
    std::shared_ptr<Session> listing;
};

Link desktopLink{"desktop", nullptr};
Link naturalLink{"natural", "rhvoice"};

// How many 300 ms steps done waits for a text to end: a few seconds.
constexpr int doneSteps = 10;

// How long the program's thread waits for one call into the service. The
// start makes several (connect, module list, settings): the connect has this
// limit too, so a service that accepts and never answers costs less than a
// second; once it has answered, each later call of the start, and the voice
// list the first text waits for, may take much longer, since a busy service
// can spend seconds on its voice list.
constexpr std::chrono::milliseconds callLimit{800};
constexpr std::chrono::milliseconds startStepLimit{30000};
// How long closing waits for the call thread to end; a thread still in a call
// the service never answers ends by itself later.
constexpr std::chrono::milliseconds closeLimit{150};
// While a text plays: how often the service is asked something, and how long
// its answer may take before the service counts as hung.
constexpr std::chrono::milliseconds probeEvery{200};
constexpr std::chrono::milliseconds probeLimit{800};
// A text that neither ends nor begins to sound within these (its output
// failed, say) gives the service up: a few seconds, and more for a long text.
constexpr std::chrono::milliseconds silenceBase{3000};
constexpr std::chrono::milliseconds silencePerCharacter{40};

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

// Called on libspeechd's thread: the text has begun to sound.
void noteBegun(size_t messageId, size_t clientId, SPDNotificationType) {
    for (Link* link : {&desktopLink, &naturalLink}) {
        if (link->clientId.load() != clientId) continue;
        long id = static_cast<long>(messageId);
        long seen = link->begun.load();
        while (id > seen && !link->begun.compare_exchange_weak(seen, id)) {
        }
    }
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

// Shuts the connection's socket, so a call the service never answers returns.
void shutSocket(const Session& session) {
    if (int fd = session.socket.load(); fd >= 0 && session.startOver) shutdown(fd, SHUT_RDWR);
}

// Closes the connection on the call thread, after whatever call it is in.
void releaseSession(Link& link) {
    if (!link.calls) return;
    std::shared_ptr<Session> session = link.session;
    shutSocket(*session);
    link.calls->retire(
        [session] {
            if (session->connection) spd_close(session->connection);
            session->connection = nullptr;
        },
        closeLimit);
    link.calls.reset();
    link.session.reset();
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
    if (link.voiceChoice != 0 && link.calls && !link.calls->hasRun(link.voiceChoice))
        link.listing = link.session;
    releaseSession(link);
    link.clientId = 0;
    link.sent = 0;
    link.settled = 0;
    link.finished = 0;
    link.begun = 0;
    link.lost = false;
    link.probe = 0;
    link.voiceChoice = 0;
    platform::setOutsideSoundBusy(false);
}

// The service no longer answers, or went away: nothing waits for it from now
// on, and speech takes the built-in path.
void giveUp(Link& link) {
    link.lost = true;
    platform::setOutsideSoundBusy(false);
    if (link.session) shutSocket(*link.session);
}

bool moduleInstalled(SPDConnection* connection, const char* module) {
    char** modules = spd_list_modules(connection);
    if (!modules) return false;
    bool found = false;
    for (char** m = modules; *m; ++m) found = found || std::strcmp(*m, module) == 0;
    free_spd_modules(modules);
    return found;
}

// Voice lists read this run, by the service process that sent them, its
// address and the output module asked for: a speed change starts the link
// again, and a list can take seconds. A service started anew (another
// process) is asked again.
struct ServiceKey {
    pid_t pid;
    std::string address, module;
    auto operator<=>(const ServiceKey&) const = default;
};
struct VoiceLists {
    std::mutex lock;
    std::map<ServiceKey, std::vector<ServiceVoice>> byService;
};
// Never destroyed: a call thread left reading a list may finish it while the
// program exits.
VoiceLists& voiceLists() {
    static VoiceLists* lists = new VoiceLists;
    return *lists;
}

// The process at the other end of the service's socket and the socket's
// path; pid 0 when it cannot be told (then nothing is kept).
ServiceKey serviceKey(int socket, const char* module) {
    ServiceKey key{0, "", module ? module : ""};
    ucred peer{};
    socklen_t size = sizeof peer;
    if (socket < 0 || getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return key;
    key.pid = peer.pid;
    sockaddr_un address{};
    socklen_t length = sizeof address;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        address.sun_family == AF_UNIX && length > sizeof address.sun_family)
        key.address.assign(address.sun_path,
                           strnlen(address.sun_path, length - sizeof address.sun_family));
    return key;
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

// On the call thread: the voice and rate as the settings give them. A voice
// number needs the service's list; a voice number outside it also sets the
// rate back to 0, so the rate waits for the list too.
void chooseVoice(Session& session, int voice, int rate) {
    SPDConnection* c = session.connection;
    std::vector<ServiceVoice> voices;
    if (voice != engineUnset) {
        const ServiceKey key = serviceKey(session.socket, session.module);
        VoiceLists& lists = voiceLists();
        {
            std::lock_guard<std::mutex> guard(lists.lock);
            if (auto found = lists.byService.find(key); found != lists.byService.end())
                voices = found->second;
        }
        if (voices.empty()) {
            voices = orderServiceVoices(listVoices(c));
            if (key.pid != 0 && !voices.empty()) {
                std::lock_guard<std::mutex> guard(lists.lock);
                lists.byService[key] = voices;
            }
        }
        if (voices.empty()) {
            session.noVoices = true;
            return;
        }
    }
    const ServiceVoiceChoice choice =
        chooseServiceVoice(voice, rate, static_cast<int>(voices.size()));
    if (choice.index) {
        const ServiceVoice& chosen = voices[static_cast<size_t>(*choice.index)];
        // The language first: setting it afterwards would bring back that
        // language's default voice.
        if (!chosen.language.empty()) spd_set_language(c, chosen.language.c_str());
        spd_set_synthesis_voice(c, chosen.name.c_str());
    }
    if (choice.rate) spd_set_voice_rate(c, *choice.rate);
}

// On the call thread: connects and, unless a voice number is given, sets the
// rate; session->started tells.
void openSession(Session& session, const char* connectionName, const char* module, int voice,
                 int rate) {
    char* error = nullptr;
    SPDConnection* c =
        spd_open2("quadrim", connectionName, nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    std::free(error);
    if (!c) return;
    session.connection = c;
    session.socket = c->socket;
    ++session.answers;
    if (module && (!moduleInstalled(c, module) || spd_set_output_module(c, module) != 0)) return;
    ++session.answers;
    if (voice == engineUnset) chooseVoice(session, voice, rate);
    ++session.answers;
    c->callback_end = noteFinished;
    c->callback_cancel = noteFinished;
    c->callback_begin = noteBegun;
    // These answer whether the link still holds: asking for the client id on
    // a connection the service broke off crashes inside libspeechd.
    if (spd_set_notification_on(c, SPD_END) != 0 || spd_set_notification_on(c, SPD_CANCEL) != 0 ||
        spd_set_notification_on(c, SPD_BEGIN) != 0)
        return;
    session.clientId = spd_get_client_id(c);
    session.started = true;
}

// A program ended by exit() without closing its console (the display it drew
// on went away, and Xlib ends it) must not find a watcher still running: the
// links are closed before their threads would be destroyed.
void closeLinksAtExit() {
    closeLink(desktopLink);
    closeLink(naturalLink);
}

bool startLink(Link& link, int voice, int rate) {
    static const bool closedAtExit = std::atexit(closeLinksAtExit) == 0;
    (void)closedAtExit;
    closeLink(link);
    // A daemon that dies while we write must not end the program.
    signal(SIGPIPE, SIG_IGN);
    // Bounded like the list itself; meanwhile the window keeps being served.
    for (const auto since = std::chrono::steady_clock::now();
         link.listing && !link.listing->startOver &&
         std::chrono::steady_clock::now() - since < startStepLimit;) {
        // Real time: the service's pace, not the program's clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        console::pumpAllMessages();
    }
    link.listing.reset();
    link.session = std::make_shared<Session>();
    link.session->module = link.module;
    link.calls = std::make_unique<PeerCalls>();
    std::shared_ptr<Session> session = link.session;
    const char *name = link.connectionName, *module = link.module;
    const bool voiceLater = voice != engineUnset;
    const uint64_t ticket = link.calls->post([session, name, module, voice, rate, voiceLater] {
        openSession(*session, name, module, voice, rate);
        if (!voiceLater) session->startOver = true;
    });
    // Waits while the service keeps answering; one call left unanswered for
    // callLimit gives it up.
    bool answered = false;
    int seen = 0;
    auto lastAnswer = std::chrono::steady_clock::now();
    while (!(answered = link.calls->waitFor(ticket, std::chrono::milliseconds(50)))) {
        const auto now = std::chrono::steady_clock::now();
        if (const int count = session->answers.load(); count != seen) {
            seen = count;
            lastAnswer = now;
        } else if (now - lastAnswer >= (seen == 0 ? callLimit : startStepLimit)) {
            break;
        }
    }
    if (!answered || !session->started) {
        closeLink(link);
        return false;
    }
    link.clientId = session->clientId > 0 ? static_cast<size_t>(session->clientId) : 0;
    link.watchedSocket = fcntl(session->socket.load(), F_DUPFD_CLOEXEC, 0);
    if (link.watchedSocket < 0 || pipe2(link.quitPipe, O_CLOEXEC) != 0) {
        closeLink(link);
        return false;
    }
    link.watcher = std::thread(watchConnection, &link);
    if (voiceLater)
        link.voiceChoice = link.calls->post([session, voice, rate] {
            chooseVoice(*session, voice, rate);
            session->startOver = true;
        });
    return true;
}

// Before the first text: waits for the voice the settings name, while the
// service is there. A waiting key ends the wait, and the text is dropped, as
// it would be had the key come first. A service without voices, or one that
// never finishes the list, is given up.
bool voiceChosen(Link& link) {
    if (link.voiceChoice == 0) return true;
    const auto since = std::chrono::steady_clock::now();
    while (!link.calls->waitFor(link.voiceChoice, std::chrono::milliseconds(20))) {
        console::pumpAllMessages();
        if (link.lost) return false;
        if (sound::wavOptions().stopOnKey && console::keyPressed()) return false;
        if (std::chrono::steady_clock::now() - since >= startStepLimit) {
            giveUp(link);
            return false;
        }
    }
    link.voiceChoice = 0;
    if (link.session->noVoices) {
        giveUp(link);
        return false;
    }
    return true;
}

// The voice is still being chosen: nothing has gone to the service yet.
bool choosingVoice(const Link& link) {
    return link.voiceChoice != 0 && !link.calls->hasRun(link.voiceChoice);
}

void speakOn(Link& link, const std::string& text) {
    if (!link.calls || link.lost || !voiceChosen(link)) return;
    std::string utf8 = text::cp1252ToUtf8(text.empty() ? std::string(" ") : text);
    std::shared_ptr<Session> session = link.session;
    bool answered = link.calls->run(
        [session, utf8] {
            session->lastId = spd_say(session->connection, SPD_MESSAGE, utf8.c_str());
        },
        callLimit);
    int id = answered ? session->lastId : -1;
    if (id < 0) {
        // The service no longer answers: treat it as gone, so nothing waits for it.
        giveUp(link);
        return;
    }
    link.sent = id;
    link.sentAt = std::chrono::steady_clock::now();
    link.silenceLimit = silenceBase + silencePerCharacter * static_cast<long>(utf8.size());
    link.probe = 0;
    platform::setOutsideSoundBusy(true);
    // The end may have come before the id was known here.
    if (link.finished.load() >= id) platform::setOutsideSoundBusy(false);
}

// A command whose only use is its answer: the service still reads us. The
// priority is the one every text is sent with, so nothing changes.
void askService(const std::shared_ptr<Session>& session) {
    spd_execute_command(session->connection, "SET SELF PRIORITY MESSAGE");
}

// While a text plays: asks the service something now and then, without
// waiting, and gives it up when an answer is overdue.
void checkServiceAnswers(Link& link) {
    if (!link.calls) return;
    const auto now = std::chrono::steady_clock::now();
    if (link.probe != 0) {
        if (link.calls->hasRun(link.probe)) {
            link.probe = 0;
        } else {
            if (now - link.probeSent > probeLimit) giveUp(link);
            return;
        }
    }
    if (now - link.probeSent < probeEvery) return;
    std::shared_ptr<Session> session = link.session;
    link.probe = link.calls->post([session] { askService(session); });
    link.probeSent = now;
}

bool linkBusy(Link& link) {
    bool busy =
        link.calls && !link.lost && link.finished.load() < link.sent && link.settled < link.sent;
    if (busy) {
        checkServiceAnswers(link);
        if (link.begun.load() < link.sent &&
            std::chrono::steady_clock::now() - link.sentAt > link.silenceLimit)
            giveUp(link);
        busy = !link.lost;
    }
    if (!busy) platform::setOutsideSoundBusy(false);
    return busy;
}

void stopLink(Link& link) {
    if (!link.calls || link.lost || choosingVoice(link)) return;
    std::shared_ptr<Session> session = link.session;
    if (!link.calls->run([session] { spd_cancel(session->connection); }, callLimit)) {
        giveUp(link);
        return;
    }
    link.settled = link.sent;
    platform::setOutsideSoundBusy(false);
    // The daemon has taken the cancel when the call returns: the answer to the
    // key that stopped it follows at once, not after a pause of its own.
}

void doneLink(Link& link) {
    // A key does not shorten this wait: the text ends, or the service goes away
    // or stops answering (see checkServiceAnswers), or, after doneSteps steps,
    // it is given up, so the built-in path speaks from now on.
    for (int step = 0; linkBusy(link); ++step) {
        if (step == doneSteps) {
            giveUp(link);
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
    true,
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
    true,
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
    ServiceVoiceChoice choice;
    if (voice != engineUnset) {
        if (voice < 1 || voice > count) return {0, 0};
        choice.index = voice - 1;
    }
    if (rate != engineUnset) choice.rate = std::clamp(rate, -10, 10) * 10;
    return choice;
}

}  // namespace speech
