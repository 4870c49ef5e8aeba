#pragma once

#include <string>

// A fresh folder under the system's temporary folder that becomes the current folder for
// the life of the object; the previous current folder comes back and the folder is removed
// afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Writes bytes to a file in the folder (a relative name).
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

private:
    std::string m_path;
    std::string m_previous;
};
