// scalectl on a port of a network serial server: --port rfc2217://127.0.0.1:PORT on Debian's
// ser2net, which the test starts and kills by its pid, serving the virtual scale's pty. Goods
// there and back byte for byte (the same file as through the scale's COM port), the weight, the
// refusals in words, and a server killed in the middle of a send: the pulled adapter's exit code
// and a resume command that pastes back and finishes the send.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include "ToolRun.h"
#include "UnixSer2net.h"
#include "VirtualScaleClient.h"

using namespace NVirtualScaleClient;
using NRfc2217Test::TUnixSer2net;

namespace {

constexpr int LinkCom = 61;  // the virtual scale's own COM link

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A main record whose code, price and names say which entry it is; the names in code page 866.
TBytes SeedMain(int n) {
    TBytes main(61, 0);
    main[1] = 1;
    const uint32_t code = 1000 + n, price = 100 * n + 25;
    for (int i = 0; i < 3; ++i) {
        main[2 + i] = uint8_t(code >> (8 * i));
        main[5 + i] = uint8_t(price >> (8 * i));
    }
    const std::string name = "\x91\xEB\xE0 " + std::to_string(n);  // "Сыр n"
    std::copy(name.begin(), name.end(), main.begin() + 13);
    main[37] = 'x';
    return main;
}

std::string GoodsFile(unsigned count) {
    std::string text = "number,kind,group,code,price,tare,shelf_life,name1,name2\r\n";
    for (unsigned n = 1; n <= count; ++n)
        text += std::to_string(n) + ",0,1," + std::to_string(1000 + n) + ",1.25,0,,X " + std::to_string(n) + ",x\r\n";
    return text;
}

uint32_t CodeOf(const TBytes& main) { return main.size() < 5 ? 0 : main[2] | main[3] << 8 | main[4] << 16; }

std::string ResumeLine(const std::string& err) {
    const std::string mark = "resume with: ";
    const size_t at = err.find(mark);
    if (at == std::string::npos) return std::string();
    const size_t from = at + mark.size();
    return err.substr(from, err.find_first_of("\r\n", from) - from);
}

// A TCP port on the loopback that takes connections (the system's backlog) and never answers:
// a server that does not speak RFC 2217.
class TSilentListener {
public:
    TSilentListener() {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        Socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (Socket == INVALID_SOCKET || ::bind(Socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(Socket, 4) != 0 || ::getsockname(Socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no listening socket on the loopback");
        Port = ntohs(address.sin_port);
    }
    ~TSilentListener() {
        if (Socket != INVALID_SOCKET) ::closesocket(Socket);
        ::WSACleanup();
    }
    std::string Address() const { return "rfc2217://127.0.0.1:" + std::to_string(Port); }

private:
    SOCKET Socket = INVALID_SOCKET;
    uint16_t Port = 0;
};

// A client of the loopback's port that holds its connection (and answers nothing) while it lives.
class THeldConnection {
public:
    explicit THeldConnection(uint16_t port) {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        Socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (Socket == INVALID_SOCKET || ::connect(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("no connection to the loopback's port " + std::to_string(port));
        // The server's first Telnet negotiation says it has taken this client as the port's own.
        const DWORD waitMs = 5000;
        char byte = 0;
        ::setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&waitMs), sizeof waitMs);
        if (::recv(Socket, &byte, 1, 0) != 1) throw std::runtime_error("the server said nothing to its client");
    }
    ~THeldConnection() {
        if (Socket != INVALID_SOCKET) ::closesocket(Socket);
        ::WSACleanup();
    }

private:
    SOCKET Socket = INVALID_SOCKET;
};

class ScalectlNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TUnixSer2net::Installed())
            GTEST_SKIP() << "ser2net is not installed (Debian package ser2net; scripts/install-deps.sh installs it)";
        TLaunchOptions options;
        options.ComPort = LinkCom;
        Scale = std::make_unique<TVirtualScale>(options);
        Server = std::make_unique<TUnixSer2net>(Scale->PtyPath());
    }
    void TearDown() override {
        Server.reset();
        Scale.reset();
    }

    std::unique_ptr<TVirtualScale> Scale;
    std::unique_ptr<TUnixSer2net> Server;
};

}  // namespace

TEST_F(ScalectlNetwork, GoodsThereAndBackAndTheWeight_AreByteExact) {
    constexpr int entries = 5;
    for (int n = 1; n <= entries; ++n)
        Scale->SetGoodsMain(n, SeedMain(n));
    Scale->SetWeight(2468);
    const std::string address = Server->Address();

    const TToolRun weight = RunScalectl({"--port", address, "weight"});
    EXPECT_EQ(weight.ExitCode, 0) << weight.Err;
    EXPECT_EQ(weight.Out, "2468\n");

    const std::string viaNet = TempPath("net-goods.csv"), viaCom = TempPath("com-goods.csv");
    const TToolRun received = RunScalectl({"--port", address, "goods", "receive", "1", "5", "-o", viaNet, "--force"});
    ASSERT_EQ(received.ExitCode, 0) << received.Err;
    EXPECT_TRUE(Has(received.Err, "from scale 1 on " + address)) << received.Err;
    // ser2net holds the pty only while a connection is open: the scale's COM port reads it too.
    const TToolRun local =
        RunScalectl({"--port", std::to_string(LinkCom), "goods", "receive", "1", "5", "-o", viaCom, "--force"});
    ASSERT_EQ(local.ExitCode, 0) << local.Err;
    EXPECT_EQ(FileBytes(viaNet), FileBytes(viaCom));
    EXPECT_TRUE(Has(FileBytes(viaNet), "Сыр 5")) << FileBytes(viaNet);

    Scale->ClearGoods();
    const TToolRun sent = RunScalectl({"--port", address, "goods", "send", viaNet});
    ASSERT_EQ(sent.ExitCode, 0) << sent.Err;
    EXPECT_TRUE(Has(sent.Out + sent.Err, "to scale 1 on " + address)) << sent.Out << sent.Err;
    for (int n = 1; n <= entries; ++n)
        EXPECT_EQ(Scale->GoodsMain(n), SeedMain(n)) << "goods " << n;

    // The shop form: the scale after the address's own colons, the file and the summary row
    // named by the address.
    const std::string base = TempPath("shop-net.csv");
    const std::string shopFile = TempPath("shop-net-127.0.0.1-" + std::to_string(Server->Port()) + "-1.csv");
    ::DeleteFileA(shopFile.c_str());
    const TToolRun shop = RunScalectl({"--to", address + ":1", "goods", "receive", "1", "5", "-o", base, "--force"});
    ASSERT_EQ(shop.ExitCode, 0) << shop.Err;
    EXPECT_TRUE(Has(shop.Out + shop.Err, address + " ")) << shop.Out << shop.Err;
    EXPECT_EQ(FileBytes(shopFile), FileBytes(viaCom));
}

// The tool's own check of the address (usage, 2); a server's port another client holds, a port
// nothing listens on, and one whose server takes the connection but speaks no RFC 2217 (each:
// the port did not open, 4, with what to check).
TEST_F(ScalectlNetwork, RefusedAddressesAndServers_SayWhatToCheck) {
    TSilentListener silent;
    const std::string killed = Server->Address();
    {
        // Another client on the server's port: ser2net drops the second connection.
        const TToolRun first = RunScalectl({"--port", killed, "weight"});
        ASSERT_EQ(first.ExitCode, 0) << first.Err;
        THeldConnection other(Server->Port());
        const TToolRun busy = RunScalectl({"--port", killed, "weight"});
        EXPECT_EQ(busy.ExitCode, 4) << busy.Err;
        EXPECT_TRUE(Has(busy.Err, killed + " could not be opened: the server took the connection and dropped it"))
            << busy.Err;
        EXPECT_TRUE(Has(busy.Err, "no other program (1C, another scalectl) is connected to it")) << busy.Err;
    }
    Server->Kill();
    struct TCase {
        const char* Label;
        std::string Port;
        int ExitCode;
        std::vector<std::string> Fragments;
    } cases[] = {
        {"no port in the address",
         "rfc2217://127.0.0.1",
         2,
         {"--port: 'rfc2217://127.0.0.1' is not a network port's address: rfc2217://HOST:PORT is needed"}},
        {"nothing listens",
         killed,
         4,
         {killed + " could not be opened: no connection to the server", "telnet(rfc2217),tcp,PORT"}},
        {"no RFC 2217",
         silent.Address(),
         4,
         {silent.Address() + " could not be opened: the server took the connection but does not speak RFC 2217",
          "telnet(rfc2217)", "chardelay: false"}},
    };
    for (const TCase& c : cases) {
        const TToolRun run = RunScalectl({"--port", c.Port, "weight"});
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Label << ": " << run.Err;
        for (const std::string& fragment : c.Fragments)
            EXPECT_TRUE(Has(run.Err, fragment)) << c.Label << ": " << run.Err;
        EXPECT_TRUE(run.Out.empty()) << c.Label;
    }
    // A shop's summary row names the port by its address, with the cause and its exit code.
    const TToolRun shop = RunScalectl({"--to", killed + ":1", "label", "set", "department=7"});
    EXPECT_EQ(shop.ExitCode, 12) << shop.Err;
    EXPECT_TRUE(Has(shop.Out + shop.Err, "network port did not open [4]")) << shop.Out << shop.Err;
    EXPECT_TRUE(Has(shop.Out + shop.Err, killed + " ")) << shop.Out << shop.Err;
    const TToolRun russian = RunScalectl({"--lang", "ru", "--port", killed, "weight"});
    EXPECT_EQ(russian.ExitCode, 4);
    EXPECT_TRUE(Has(russian.Err, "не удалось открыть " + killed + ": нет соединения с сервером")) << russian.Err;
}

// The same exit code as a pulled USB adapter (11), the lost connection in words, and the resume
// command, run as printed once the server is back, finishes the send.
TEST_F(ScalectlNetwork, KilledServerInASend_ExitsAsAPulledAdapterAndTheResumeFinishesIt) {
    constexpr unsigned entries = 60;
    const std::string file = TempFile("net-send.csv", GoodsFile(entries));
    const std::string address = Server->Address();
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        // A few entries in, at the line's own speed (the scale paces its bytes as at 9600 baud).
        for (int i = 0; i < 3000 && Scale->Stats().Completed < 10; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Server->Kill();
        killed = true;
    });
    const TToolRun cut = RunScalectl({"--port", address, "goods", "send", file});
    killer.join();
    ASSERT_TRUE(killed);
    EXPECT_EQ(cut.ExitCode, 11) << cut.Err;
    EXPECT_TRUE(Has(cut.Err, "scale 1 on " + address + ": the connection to the server was lost during the exchange"))
        << cut.Err;
    const std::string resume = ResumeLine(cut.Err);
    const size_t from = resume.rfind(" --from ");
    ASSERT_NE(from, std::string::npos) << cut.Err;
    const std::string number = resume.substr(from + 8);
    EXPECT_EQ(resume.substr(0, resume.find(" goods send ")), "scalectl --port " + address + " --scale 1") << resume;

    Server->Start();
    const TToolRun rest = RunScalectl({"--port", address, "--scale", "1", "goods", "send", file, "--from", number});
    ASSERT_EQ(rest.ExitCode, 0) << rest.Err;
    for (unsigned n = 1; n <= entries; ++n)
        EXPECT_EQ(CodeOf(Scale->GoodsMain(int(n))), 1000 + n) << "goods " << n;
}
