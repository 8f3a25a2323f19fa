"""Finds the observable state a C++ class leaves open to writers outside it.

A class that keeps shared state behind operations declares its properties
and observable lists private and hands them out through const accessors. A
public data member whose type holds a `QProperty` or an `ObservableList`
(the member itself, a reference to one, an array of them) lets any holder
write it, so it is reported. Functions, nested types and everything
private or protected are left alone.

The scan reads declarations only, as the tree writes them: no macros that
expand to members, no members declared several to a line.
"""
import re

STATE = re.compile(r"\b(QProperty|ObservableList)\s*<")
ACCESS = re.compile(r"(?:^|\s)(public|protected|private)(?:\s+(?:Q_)?slots)?\s*$")
SIGNALS = re.compile(r"(?:^|\s)(?:signals|Q_SIGNALS)\s*$")
NOT_MEMBERS = re.compile(r"^(friend|using|typedef|enum|class|struct|union|template|static_assert)\b")
MACROS = re.compile(r"\bQ_(?:OBJECT|GADGET)\b|\bQ_[A-Z_]+\([^)]*\)")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def class_body(text, name):
    """The text between the braces of the class's definition, and its kind."""
    match = re.search(r"\b(class|struct)\s+" + re.escape(name) + r"\b[^;{]*\{", text)
    if match is None:
        return None, None
    depth, start = 1, match.end()
    for index in range(start, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return match.group(1), text[start:index]
    return None, None


def statements(body, kind):
    """The class's own declarations, each with the access it stands under."""
    access = "public" if kind == "struct" else "private"
    depth, current = 0, ""
    index = 0
    while index < len(body):
        char = body[index]
        if char == "{":
            depth += 1
        elif char == "}":
            depth -= 1
            rest = body[index + 1:].lstrip()
            if depth == 0 and not rest.startswith((";", ",")):
                # The end of an inline function's body or a nested type.
                yield access, current + char
                current = ""
                index += 1
                continue
        elif depth == 0 and char == ";":
            yield access, current
            current = ""
            index += 1
            continue
        elif depth == 0 and char == ":" and ":" not in (body[index - 1:index], body[index + 1:index + 2]):
            label = ACCESS.search(current)
            if label is not None or SIGNALS.search(current):
                access = label.group(1) if label is not None else "public"
                current = ""
                index += 1
                continue
        current += char
        index += 1


def declarator(statement):
    """The part before an initializer, and whether it declares a function."""
    angle = 0
    for index, char in enumerate(statement):
        if char == "<":
            angle += 1
        elif char == ">":
            angle = max(0, angle - 1)
        elif angle == 0 and char in "{=":
            return statement[:index], False
        elif angle == 0 and char == "(":
            return statement[:index], True
    return statement, False


def public_state(path, name):
    """Names of the public state members of class `name` in the header at
    `path`; None when the header defines no such class."""
    with open(path, encoding="utf-8") as handle:
        kind, body = class_body(strip_comments(handle.read()), name)
    if body is None:
        return None
    found = []
    for access, statement in statements(body, kind):
        statement = MACROS.sub(" ", statement).strip()
        if access != "public" or not statement or NOT_MEMBERS.match(statement):
            continue
        declared, function = declarator(statement)
        if function or not STATE.search(declared):
            continue
        found.append(re.findall(r"\w+", declared)[-1])
    return found
