#pragma once
// A dialog backend for tests: records every request and answers from a queue (defaults when empty).
// Install it for a scope with ScriptedDialogs::Scope.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vardun/com/dialogs/DialogBackend.h"

namespace corvane::test {

class ScriptedDialogs : public vardun::com::IDialogBackend {
public:
    struct Request {
        std::string what;  // "box", "directory", "file", "save", "input"
        std::string caption;
        std::string text;
        int kind = 0;
    };

    int messageBox(const std::string& caption, const std::string& text, int kind) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({"box", caption, text, kind});
        return popAnswer("0") == "1" ? 1 : (kind == 1 ? 2 : 0);
    }
    std::string selectDirectory(const std::string& title, const std::string& startFolder) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({"directory", title, startFolder, 0});
        return popAnswer("");
    }
    std::string selectFile(const std::string& title, const std::string& initialFolder, bool save) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({save ? "save" : "file", title, initialFolder, 0});
        return popAnswer("");
    }
    bool inputText(const std::string& caption, std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({"input", caption, text, 0});
        if (m_answers.empty())
            return false;
        text = popAnswer("");
        return true;
    }

    /// Queues the next answer: "1" says yes to a question, a path or text answers a chooser or input.
    void answer(std::string value)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(value));
    }
    std::vector<Request> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    /// Installs a fresh backend for the lifetime of the scope and restores the previous one after.
    class Scope {
    public:
        Scope() : m_dialogs(std::make_shared<ScriptedDialogs>()), m_previous(vardun::com::setDialogBackend(m_dialogs)) {}
        ~Scope() { vardun::com::setDialogBackend(m_previous); }
        ScriptedDialogs& operator*() const { return *m_dialogs; }
        ScriptedDialogs* operator->() const { return m_dialogs.get(); }

    private:
        std::shared_ptr<ScriptedDialogs> m_dialogs;
        std::shared_ptr<vardun::com::IDialogBackend> m_previous;
    };

private:
    std::string popAnswer(const std::string& fallback)
    {
        if (m_answers.empty())
            return fallback;
        auto value = m_answers.front();
        m_answers.pop_front();
        return value;
    }

    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::deque<std::string> m_answers;
};

}  // namespace corvane::test
