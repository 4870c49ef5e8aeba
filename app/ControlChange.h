#pragma once

// The change rule every control follows, in one place:
// - a value set by code is stored and shown, and the control's change handler then runs once,
//   at once, and only when the value differs; the widget's own change signal is ignored while
//   code changes the widget, and an error of the handler travels on to the code that set it;
// - a value changed by the user runs the handler as its own event (RunEvent), again only when
//   it differs, so an error ends up in the error box and never inside Qt.

#include "app/Dialogs.h"

#include <functional>
#include <utility>

class ControlChange {
public:
    // handler: the control's change handler, read each time a change happens (a handler may
    // be assigned after the control is made).
    explicit ControlChange(const std::function<void()>& handler) : m_handler(handler) {}
    ControlChange(const ControlChange&) = delete;
    ControlChange& operator=(const ControlChange&) = delete;

    // True while code changes the widget: the widget's own change signals are then ignored.
    bool ByCode() const { return m_byCode; }

    // Changes the widget by code with its own change signals ignored.
    template <typename Change>
    void ChangeWidget(Change&& change)
    {
        m_byCode = true;
        std::forward<Change>(change)();
        m_byCode = false;
    }

    // A value set by code: when it differs from the stored one it is stored, shown by show()
    // (with the widget's signals ignored), and the handler runs once.
    template <typename Value, typename Show>
    void SetByCode(Value& stored, const Value& value, Show&& show)
    {
        if (value == stored) {
            return;
        }
        stored = value;
        ChangeWidget(std::forward<Show>(show));
        RunNow();
    }

    // A value the widget already shows after a change made by code (a paste): stored, and the
    // handler runs once, when it differs.
    template <typename Value>
    void TakeByCode(Value& stored, const Value& value)
    {
        if (value == stored) {
            return;
        }
        stored = value;
        RunNow();
    }

    // A value the user gave: stored, and the handler runs as its own event, when it differs;
    // ignored while code changes the widget.
    template <typename Value>
    void TakeFromUser(Value& stored, const Value& value)
    {
        if (m_byCode || value == stored) {
            return;
        }
        stored = value;
        RunAsEvent();
    }

    // The handler at once (errors travel on to the caller).
    void RunNow() const
    {
        if (m_handler) {
            m_handler();
        }
    }

    // The handler as its own event, unless code is changing the widget.
    void RunAsEvent() const
    {
        if (m_byCode) {
            return;
        }
        RunEvent([this]() { RunNow(); });
    }

private:
    const std::function<void()>& m_handler;
    bool m_byCode = false;
};
