#include "UEchoWatch.h"

void TEchoWatch::Feed(std::string_view bytes) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (FState) {
        case State::Data:
            if (b == IAC)
                FState = State::Command;
            break;
        case State::Command:
            // IAC IAC is a data byte 255; DO and DONT carry an option byte of their own.
            FState = b == WILL                ? State::Will
                     : b == WONT              ? State::Wont
                     : (b == DO || b == DONT) ? State::Option
                                              : State::Data;
            break;
        case State::Will:
            if (b == ECHO)
                FServerEchoes = true;
            FState = State::Data;
            break;
        case State::Wont:
            if (b == ECHO)
                FServerEchoes = false;
            FState = State::Data;
            break;
        case State::Option:
            FState = State::Data;
            break;
        }
    }
}
