#pragma once

#include <unistd.h>

// While alive, a process running as root acts as an ordinary user (user and group 65534) by
// its effective ids, so that file permissions apply as they do to a user; any other process
// is left as it is. The files it touches must be open to that user.
class OrdinaryUser {
public:
    OrdinaryUser() : m_wasRoot(::geteuid() == 0)
    {
        if (m_wasRoot && (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)) {
            m_wasRoot = false;
        }
    }
    ~OrdinaryUser()
    {
        if (m_wasRoot && (::seteuid(0) != 0 || ::setegid(0) != 0)) {
            _exit(99);  // the rest of the tests cannot run with the wrong user
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool m_wasRoot;
};
