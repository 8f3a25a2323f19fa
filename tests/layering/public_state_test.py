"""Cases of the scan for public observable state (public_state.py)."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from public_state import public_state  # noqa: E402


def scan(source, name="Chrome"):
    with tempfile.NamedTemporaryFile("w", suffix=".h", delete=False) as handle:
        handle.write(source)
    try:
        return public_state(handle.name, name)
    finally:
        os.unlink(handle.name)


class PublicStateTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("a public property", "class Chrome {\n public:\n  QProperty<bool> isDark{false};\n};",
             ["isDark"]),
            ("a public list", "class Chrome {\n public:\n  ObservableList<Row> rows;\n};", ["rows"]),
            ("a public array of properties",
             "class Chrome {\n public:\n  std::array<QProperty<bool>, f<int>(3)> menus;\n};",
             ["menus"]),
            ("a public reference", "class Chrome {\n public:\n  QProperty<int>& tab;\n};", ["tab"]),
            ("a struct's members are public", "struct Chrome {\n  QProperty<bool> shown;\n};",
             ["shown"]),
            ("private state", "class Chrome {\n  QProperty<bool> a;\n private:\n  QProperty<bool> b;\n};",
             []),
            ("protected state", "class Chrome {\n protected:\n  QProperty<bool> a{true};\n};", []),
            ("const accessors",
             "class Chrome {\n public:\n  const QProperty<bool>& isDark() const { return d_; }\n"
             "  const QProperty<bool>& isOpen(Menu m) const;\n private:\n  QProperty<bool> d_;\n};",
             []),
            ("nested types and their members",
             "class Chrome {\n public:\n  struct Row { QProperty<bool> x; };\n"
             "  enum class Menu { A, B };\n};", []),
            ("access after slots and signals",
             "class Chrome : public QObject {\n  Q_OBJECT\n public slots:\n  void f();\n signals:\n"
             "  void g();\n private:\n  QProperty<bool> h;\n public:\n  QProperty<int> i;\n};",
             ["i"]),
            ("commented members", "class Chrome {\n public:\n  // QProperty<bool> a;\n"
             "  /* QProperty<bool> b; */\n};", []),
            ("a forward declaration first", "class Chrome;\nclass Chrome {\n public:\n"
             "  QProperty<bool> a;\n};", ["a"]),
        ]
        for name, source, expected in cases:
            with self.subTest(name):
                self.assertEqual(scan(source), expected)

    def test_a_missing_class_is_told(self):
        self.assertIsNone(scan("class Other {};"))


if __name__ == "__main__":
    unittest.main()
