// quelt-gameserver: the demo realm (--demo) or a scripted server driven over standard input.
//
// Script commands, one per line:
//   send HEX        queue the bytes given in hexadecimal
//   text TEXT       queue TEXT, with \r \n \0 \\ and \xHH escapes
//   file PATH       queue the contents of PATH
//   wait-sent       block until everything queued has gone out
//   close / reset   end the connection with a FIN / a reset
// Events are printed to standard output: "listening PORT", "connected", "disconnected".
// With --record FILE every received byte is appended to FILE as it arrives.

#include "UDemoRealm.h"
#include "UDesign.h"
#include "UGameServer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == '0')
            out += '\0';
        else if (c == 'x' && i + 2 < s.size() + 1) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

int Usage() {
    std::cerr << "usage: quelt-gameserver [--port N] [--bind ADDRESS] [--demo] [--record FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int port = Design::Port;
    std::string address = "127.0.0.1";
    std::string record;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc)
            port = std::stoi(argv[++i]);
        else if (a == "--bind" && i + 1 < argc)
            address = argv[++i];
        else if (a == "--record" && i + 1 < argc)
            record = argv[++i];
        else if (a == "--demo")
            demo = true;
        else
            return Usage();
    }
    try {
        TGameServer server(port, address);
        std::cout << "listening " << server.Port() << std::endl;
        if (demo) {
            server.Converse(DemoRealm::Greeting, DemoRealm::Answer);
            std::cout << "demo realm ready on " << address << ":" << server.Port()
                      << " (Ctrl+C ends it)" << std::endl;
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }
        // Report connections and mirror received bytes to the record file from a watcher.
        std::thread watcher([&] {
            std::size_t seen = 0;
            int connections = 0;
            bool connected = false;
            std::ofstream out;
            if (!record.empty())
                out.open(record, std::ios::binary | std::ios::app);
            for (;;) {
                const std::string got = server.Received();
                if (got.size() > seen && out) {
                    out.write(got.data() + seen, static_cast<std::streamsize>(got.size() - seen));
                    out.flush();
                }
                seen = got.size();
                const bool now = server.WaitForClient(std::chrono::milliseconds(0));
                if (server.Connections() > connections || now != connected) {
                    if (server.Connections() > connections)
                        std::cout << "connected" << std::endl;
                    else if (!now)
                        std::cout << "disconnected" << std::endl;
                    connections = server.Connections();
                    connected = now;
                }
                server.WaitFor([&](const std::string& r) { return r.size() > seen; },
                               std::chrono::milliseconds(20));
            }
        });
        watcher.detach();
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream in(line);
            std::string command, rest;
            in >> command;
            std::getline(in >> std::ws, rest);
            if (command == "send")
                server.Send(FromHex(rest));
            else if (command == "text")
                server.Send(Unescape(rest));
            else if (command == "file") {
                std::ifstream f(rest, std::ios::binary);
                std::ostringstream s;
                s << f.rdbuf();
                server.Send(s.str());
            } else if (command == "wait-sent")
                server.WaitUntilSent(std::chrono::minutes(10));
            else if (command == "close")
                server.Close();
            else if (command == "reset")
                server.Reset();
            else if (!command.empty())
                std::cerr << "unknown command: " << command << std::endl;
            std::cout << "ok " << command << std::endl;
        }
        // Keep serving after the script ends, until killed, so the client sees no surprise close.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    } catch (const std::exception& e) {
        std::cerr << "quelt-gameserver: " << e.what() << std::endl;
        return 1;
    }
}
