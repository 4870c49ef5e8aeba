#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads a fuzz input as a stream of choices: small integers and byte strings, taken from
// the front. An input that runs out gives zeros and empty strings, so every input is a
// complete script.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at >= m_size; }
    std::size_t Remaining() const { return m_size - m_at; }

    std::uint8_t Byte() { return Empty() ? 0 : m_data[m_at++]; }

    std::uint16_t Word()
    {
        const auto high = Byte();
        return static_cast<std::uint16_t>(high << 8 | Byte());
    }

    // An integer in [low, high] (inclusive).
    int IntIn(int low, int high)
    {
        const auto span = static_cast<unsigned>(high - low) + 1;
        return low + static_cast<int>(Word() % span);
    }

    // Up to maxBytes bytes, the count taken from the input first.
    std::string Bytes(std::size_t maxBytes)
    {
        std::size_t count = Word() % (maxBytes + 1);
        if (count > Remaining()) {
            count = Remaining();
        }
        std::string bytes(reinterpret_cast<const char*>(m_data + m_at), count);
        m_at += count;
        return bytes;
    }

    // Everything not read yet.
    std::string Rest()
    {
        std::string bytes(reinterpret_cast<const char*>(m_data + m_at), Remaining());
        m_at = m_size;
        return bytes;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};
