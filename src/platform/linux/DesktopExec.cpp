/*
 * Turns a desktop entry's Exec string into an argument list in two passes. tokenize splits it on
 * blanks and double quotes, and records whether each token was quoted. expandFieldCodes then
 * strips percent codes from each token, and parseExec decides which tokens survive.
 */
#include "platform/linux/DesktopExec.h"

namespace kelo::platform {

namespace {
// One argument as read, before field codes are handled; quoted is set once any part was in double
// quotes, so an empty quoted argument differs from none.
struct Token {
    QString text;
    bool quoted = false;
};

std::optional<QList<Token>> tokenize(const QString& exec) {
    QList<Token> out;
    Token cur;
    bool inToken = false, inQuotes = false;
    for (int i = 0; i < exec.size(); ++i) {
        QChar c = exec.at(i);
        if (inQuotes) {
            if (c == '\\') {
                // A backslash as the last character inside quotes leaves the quote open, so the
                // whole string is rejected.
                if (i + 1 >= exec.size())
                    return std::nullopt;
                QChar n = exec.at(i + 1);
                if (n == '"' || n == '`' || n == '$' || n == '\\') {
                    cur.text += n;
                    ++i;
                } else {
                    cur.text += c;
                }
            } else if (c == '"') {
                inQuotes = false;
            } else {
                cur.text += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inToken)
                out.append(cur);
            cur = {};
            inToken = false;
        } else if (c == '"') {
            // Opening a quote starts a token even if nothing follows, so "" yields one empty
            // token.
            inQuotes = true;
            inToken = true;
            cur.quoted = true;
        } else {
            cur.text += c;
            inToken = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inToken)
        out.append(cur);
    return out;
}

// Drops the field codes of one argument; `onlyCodes` tells whether nothing but
// field codes was in it.
QString expandFieldCodes(const QString& arg, bool& onlyCodes) {
    QString out;
    onlyCodes = !arg.isEmpty();
    for (int i = 0; i < arg.size(); ++i) {
        QChar c = arg.at(i);
        // A lone percent sign at the very end has no code after it and falls through to be kept as
        // text.
        if (c == '%' && i + 1 < arg.size()) {
            QChar code = arg.at(++i);
            if (code == '%') {
                out += '%';
                onlyCodes = false;
            }
            continue; // every other code is dropped
        }
        out += c;
        onlyCodes = false;
    }
    return out;
}
} // namespace

std::optional<QStringList> parseExec(const QString& exec) {
    auto tokens = tokenize(exec);
    if (!tokens)
        return std::nullopt;
    QStringList args;
    for (const Token& t : *tokens) {
        bool onlyCodes = false;
        QString arg = expandFieldCodes(t.text, onlyCodes);
        if (onlyCodes)
            continue;
        if (arg.isEmpty() && !t.quoted)
            continue;
        args.append(arg);
    }
    // The program must be present and non-empty: "" %U keeps only the empty quoted token and is
    // rejected.
    if (args.isEmpty() || args.first().isEmpty())
        return std::nullopt;
    return args;
}

} // namespace kelo::platform
