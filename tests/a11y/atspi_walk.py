#!/usr/bin/python3
"""What a screen reader reads of the window, through AT-SPI.

Starts the built tool on a copy of the demo installation under a private Xvfb, session bus
and accessibility bus, then walks the accessible tree as a reader does: every tab in turn,
every control that shows on it and in the bottom bar, with its name (for a drop-down list
its label, as readers take it on Linux), its value (text, state, current entry) and its
entries, and the shortcut list that F1 opens. It also drives the address book's save dialog through AT-SPI alone: the file type
is picked from the type box's entries and the file is saved as vCard.

Usage: atspi_walk.py <build folder> <source folder>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import warnings

# The bindings mark some interface getters deprecated; their replacements read the same.
warnings.filterwarnings("ignore", category=DeprecationWarning)

BUILD, SOURCE = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return ok


def wait_for(predicate, seconds=60.0, step=0.1):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def start_xvfb(env):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def start_session_bus(env):
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    address = bus.stdout.readline().decode().strip()
    if not address:
        raise SystemExit("dbus-daemon did not start")
    return bus, address


def prepare(work):
    env = dict(os.environ)
    for name, sub in [("HOME", ""), ("XDG_CONFIG_HOME", ".config"),
                      ("XDG_DATA_HOME", ".local/share"), ("XDG_CACHE_HOME", ".cache"),
                      ("XDG_STATE_HOME", ".local/state"), ("XDG_RUNTIME_DIR", "runtime")]:
        path = os.path.join(work, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path
    exe = os.path.join(work, "exe")
    client = os.path.join(work, "client")
    os.makedirs(exe)
    os.makedirs(client)
    for name in ["TaviCust", "TaviCust.opt", "TaviCust.fonts.conf"]:
        shutil.copy2(os.path.join(BUILD, name), exe)
    for name in ["Tavi.ini", "Address.lst", "Address.dat", "Tavi.log"]:
        with open(os.path.join(SOURCE, "demo", name + ".txt"), encoding="utf-8") as f:
            text = f.read().replace("\n", "\r\n")
        converted = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932"], input=text.encode(),
                                   stdout=subprocess.PIPE, check=True).stdout
        with open(os.path.join(client, name), "wb") as f:
            f.write(converted)
    shutil.copy2(os.path.join(BUILD, "tools", "tavi_standin_client"),
                 os.path.join(client, "Tavi.exe"))
    with open(os.path.join(exe, "TaviCust.ini"), "wb") as f:
        f.write(("[General]\r\nVer=10402\r\nTaviDir=%s/\r\nOpenExe=NotePad.exe\r\n"
                 "cmbMail=0\r\ncmbApps=0\r\ncmbShell=0\r\n" % client).encode())
    env.pop("QT_QPA_PLATFORM", None)
    env["LANG"] = "ja_JP.UTF-8"
    env.pop("LC_ALL", None)
    env.pop("LC_MESSAGES", None)
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["QT_ACCESSIBILITY"] = "1"
    return env, os.path.join(exe, "TaviCust"), client


# ----- the reader's view -----------------------------------------------------------------

CONTROL_ROLES = {"combo box", "check box", "push button", "text", "password text", "list",
                 "radio button", "spin button", "page tab", "toggle button", "table",
                 "tree table", "tree"}


def children(node):
    out = []
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            out.append(child)
    return out


def showing(node):
    from gi.repository import Atspi
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def states(node):
    return {s.value_nick for s in node.get_state_set().get_states()}


def labels(node):
    """Names of the labels a control is labelled by (a frame's title is no label)."""
    from gi.repository import Atspi
    names = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() != Atspi.RelationType.LABELLED_BY:
            continue
        for i in range(relation.get_n_targets()):
            target = relation.get_target(i)
            if target is not None and target.get_role_name() == "label":
                names.append(target.get_name())
    return names


def reader_name(node):
    """What a reader announces as the control's name. On Linux Qt names a drop-down list by
    its current entry; readers take its caption from the labels it is labelled by."""
    if node.get_role_name() == "combo box":
        return " ".join(labels(node)).strip()
    return (node.get_name() or " ".join(labels(node))).strip()


def text_of(node):
    from gi.repository import Atspi
    if "Text" not in node.get_interfaces():
        return None
    return Atspi.Text.get_text(node, 0, -1)


def entries(node):
    """A drop-down list's entries: the items of its list child."""
    for child in children(node):
        if child.get_role_name() == "list":
            return [item.get_name() for item in children(child)
                    if item.get_role_name() == "list item"]
    return None


def value(node):
    role = node.get_role_name()
    if role == "combo box":
        # The current entry, or the edit line's text of an editable one.
        return node.get_name()
    if role in ("check box", "radio button", "toggle button"):
        return "checked" if "checked" in states(node) else "unchecked"
    if role in ("text", "password text"):
        return text_of(node)
    if role == "list":
        return [(item.get_name(), "checked" in states(item)) for item in children(node)]
    if role in ("table", "tree table", "tree"):
        return [cell.get_name() for cell in children(node)
                if cell.get_role_name() == "table cell"]
    return None


def controls(node, out):
    if not showing(node):
        return out
    if node.get_role_name() in CONTROL_ROLES:
        out.append(node)
        if node.get_role_name() in ("combo box", "list", "page tab list", "table", "tree table",
                                   "tree"):
            return out
    for child in children(node):
        controls(child, out)
    return out


def find(node, predicate, out=None, only_showing=True):
    out = [] if out is None else out
    if only_showing and not showing(node):
        return out
    if predicate(node):
        out.append(node)
    for child in children(node):
        find(child, predicate, out, only_showing)
    return out


def action(node, name):
    iface = node.get_action_iface()
    for i in range(iface.get_n_actions()):
        if iface.get_action_name(i) == name:
            try:
                iface.do_action(i)
            except Exception:  # an action that opens a modal dialog answers late
                pass
            return True
    return False


def check_control(node, where, seen, filled):
    role = node.get_role_name()
    name = reader_name(node)
    what = "%s: %s %r" % (where, role, name)
    check(name != "", "%s has no name (value %r)" % (what, value(node)))
    v = value(node)
    seen.append((where, role, name, v, entries(node) if role == "combo box" else None))
    if role == "combo box":
        items = entries(node)
        check(items is not None and len(items) > 0 and all(items),
              "%s shows no entries: %r" % (what, items))
        editable = "editable" in states(node)
        # With no current entry Qt gives the list's own name as its value.
        if items and v and not editable and not name.startswith(v):
            check(v in items, "%s: value %r is none of its entries %r" % (what, v, items[:5]))
    elif role in ("text", "password text"):
        check(v is not None, "%s has no text interface" % what)
    elif role == "list":
        # A list of results or changes may be empty; every entry it has is named.
        check((len(v) > 0 or not filled) and all(n for n, _ in v),
              "%s shows no entries: %r" % (what, v))
    elif role in ("table", "tree table", "tree"):
        check(any(v) or not filled, "%s shows no cells: %r" % (what, v))


def walk(window, where, filled=True):
    """Reads every control that shows in the window; filled: its lists have entries."""
    seen = []
    for node in controls(window, []):
        check_control(node, where, seen, filled)
    return seen


def by_name(seen, role, name):
    for _, r, n, v, e in seen:
        if r == role and n == name:
            return v, e
    return None, None


def main():
    work = tempfile.mkdtemp(prefix="tavi-atspi.")
    env, exe, client = prepare(work)
    xvfb, display = start_xvfb(env)
    env["DISPLAY"] = display
    bus, address = start_session_bus(env)
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "HOME",
                                           "XDG_RUNTIME_DIR")})
    tool = None
    # A window manager gives the window the keyboard focus, for the keys the walk presses.
    wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)

    def wm_running():
        root = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        return b"window id" in root

    check(wait_for(wm_running, 30), "the window manager did not start")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        tool = subprocess.Popen([exe], env=env, cwd=work, stdout=subprocess.DEVNULL)
        desktop = Atspi.get_desktop(0)

        def app():
            for a in children(desktop):
                if a.get_name() == "TaviCust":
                    wins = [w for w in children(a) if w.get_name().startswith("カスタマイズ対象")]
                    if wins and find(wins[0], lambda n: n.get_role_name() == "page tab"):
                        return a
            return None

        application = wait_for(app)
        if not check(application is not None, "the window never showed over AT-SPI"):
            return
        window = [w for w in children(application)
                  if w.get_name().startswith("カスタマイズ対象")][0]

        # Every page in turn, as a reader goes through the tabs.
        tabs = find(window, lambda n: n.get_role_name() == "page tab")
        check(len(tabs) == 10, "ten page tabs, not %d" % len(tabs))
        seen = []
        for tab in tabs:
            caption = tab.get_name()
            action(tab, "Press")
            check(wait_for(lambda: "selected" in states(tab), 10),
                  "the tab %s is not selected by its Press" % caption)
            seen += walk(window, caption)

        # The bottom bar's list: its label, its current entry and its entries.
        v, e = by_name(seen, "combo box", "起動 Tavi(Q)")
        check(v == "Tavi", "the bottom bar's list shows %r, not Tavi" % v)
        check(e == ["Tavi", "TaviQ"], "the bottom bar's list's entries: %r" % e)
        # Page 1's lists show the demo's values.
        for name, want, items in [
                ("未読が無い場合の選択位置(v0.8.4～)", "一番下のアイテム",
                 ["一番上のアイテム", "一番下のアイテム"]),
                ("自動ソート方法(v0.8.4～)", "全てのアカウントで行う",
                 ["行わない", "保存箱のみ行う", "全てのアカウントで行う"]),
                ("POP before SMTP 使用時の認証方法 >>", "POP3サーバへログイン",
                 ["新着チェック", "POP3サーバへログイン"])]:
            v, e = by_name(seen, "combo box", name)
            check(v == want, "%s shows %r, not %r" % (name, v, want))
            check(e == items, "%s's entries: %r" % (name, e))
        v, _ = by_name(seen, "text", "サイズ")
        check(v == "9", "the font size box reads %r" % v)
        # Ticks read as the demo has them: check boxes and a check list's entries.
        for name, want in [("データ保存先ディレクトリを指定", "unchecked"),
                           ("メール到着時に鳴らすwavファイルを指定", "checked")]:
            v, _ = by_name(seen, "check box", name)
            check(v == want, "the check box %s reads %r, not %r" % (name, v, want))
        v, _ = by_name(seen, "list", "保存箱、送信箱関係")
        check(v is not None and [ticked for _, ticked in v] == [True, True, False, True],
              "the list 保存箱、送信箱関係 reads %r" % (v,))
        combos = [s for s in seen if s[1] == "combo box"]
        check(len(combos) >= 14, "only %d drop-down lists were read" % len(combos))
        print("read %d controls, %d of them drop-down lists" % (len(seen), len(combos)))

        def press(keysym, modifiers=0):
            if modifiers:
                Atspi.generate_keyboard_event(modifiers, None, Atspi.KeySynthType.LOCKMODIFIERS)
            Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)
            if modifiers:
                Atspi.generate_keyboard_event(modifiers, None,
                                              Atspi.KeySynthType.UNLOCKMODIFIERS)

        # A synthetic key goes to the window that has the keyboard: each key waits until its
        # window is the active one, and is given again when a busy machine let the window
        # manager hand the focus over only after the key had gone elsewhere.
        def press_until(keysym, modifiers, target, done, attempts=5):
            for _ in range(attempts):
                if done():
                    return True
                wait_for(lambda: done() or "active" in states(target), 30)
                if done():
                    return True
                press(keysym, modifiers)
                if wait_for(done, 10):
                    return True
            return bool(done())

        # F1 opens the list of every shortcut; it reads as a table of actions and keys.
        def shortcut_list():
            for w in children(application):
                if "ショートカット一覧" in (w.get_name() or ""):
                    return w
            return None

        check(wait_for(lambda: "active" in states(window), 30), "the window is not active")
        press_until(0xFFBE, 0, window, shortcut_list)  # F1
        keys = shortcut_list()
        if check(keys is not None, "F1 opened no shortcut list"):
            keys_seen = walk(keys, "shortcut list")
            tables = [v for _, r, _, v, _ in keys_seen if r in ("table", "tree table", "tree")]
            cells = tables[0] if tables else []
            for caption, key in [("設定書き込み", "Ctrl+S"), ("設定読み直し", "F5"),
                                 ("変更の確認", "Ctrl+D"), ("設定の検索", "Ctrl+F"),
                                 ("標準と異なる値を表示", "Ctrl+Shift+D"),
                                 ("復元（書き込み前の状態に戻す）", "Ctrl+Shift+R"),
                                 ("ショートカット一覧", "F1")]:
                at = cells.index(caption) if caption in cells else -1
                check(at >= 0 and at + 1 < len(cells) and cells[at + 1] == key,
                      "the shortcut list has no row %s %s: %r" % (caption, key, cells))
            close = find(keys, lambda n: n.get_role_name() == "push button" and
                         n.get_name() == "閉じる")
            if check(len(close) == 1, "the shortcut list has no 閉じる button"):
                action(close[0], "Press")

        # The windows the other keys open: each control read, then Esc closes the window.
        def opened(title):
            for w in children(application):
                if title in (w.get_name() or "") and showing(w):
                    return w
            return None

        control, shift = 1 << 2, 1 << 0
        for keysym, modifiers, title in [(ord("f"), control, "設定の検索"),
                                         (ord("d"), control, "変更の確認"),
                                         (ord("r"), control | shift, "復元")]:
            check(wait_for(lambda: "active" in states(window), 30),
                  "the window is not active before the window %s" % title)
            if not check(press_until(keysym, modifiers, window, lambda: opened(title)),
                         "no window %s opened" % title):
                continue
            opened_window = opened(title)
            walk(opened_window, title, filled=False)
            check(press_until(0xFF1B, 0, opened_window, lambda: opened(title) is None),
                  "Esc left %s open" % title)

        # The save dialog of the address book, driven through AT-SPI alone.
        other = [t for t in tabs if t.get_name() == "その他"][0]
        action(other, "Press")
        wait_for(lambda: "selected" in states(other), 10)
        export = find(window, lambda n: n.get_role_name() == "push button" and
                      n.get_name() == "アドレス帳→CSVファイル")
        if not check(len(export) == 1, "the export button is not shown"):
            return
        action(export[0], "Press")

        def dialog():
            for w in children(application):
                if w.get_role_name() == "dialog" and "CSVエクスポート" in w.get_name():
                    return w
            return None

        save = wait_for(dialog, 30)
        if not check(save is not None, "the save dialog did not open"):
            return
        wait_for(lambda: find(save, lambda n: n.get_role_name() == "combo box"), 10)
        # The file list fills in the background; its entries may still be coming.
        dialog_seen = walk(save, "save dialog", filled=False)
        types = [n for n in find(save, lambda n: n.get_role_name() == "combo box")
                 if "ファイルの種類:" in labels(n)]
        if not check(len(types) == 1, "no type box labelled ファイルの種類: in %r" % dialog_seen):
            return
        box = types[0]
        items = entries(box)
        check("vCard 3.0 (*.vcf)" in (items or []), "the type box's entries: %r" % items)
        lst = [c for c in children(box) if c.get_role_name() == "list"][0]
        vcard = [i for i in children(lst) if i.get_name() == "vCard 3.0 (*.vcf)"][0]
        action(vcard, "Toggle")
        check(wait_for(lambda: box.get_name() == "vCard 3.0 (*.vcf)", 10),
              "the type box shows %r after its vCard entry was picked" % box.get_name())
        names = [n for n in find(save, lambda n: n.get_role_name() == "text")
                 if reader_name(n).startswith("ファイル名")]
        if not check(len(names) == 1, "no file name box in %r" % dialog_seen):
            return
        target = os.path.join(work, "book.txt")  # the type, not the name, makes it a vCard
        Atspi.EditableText.set_text_contents(names[0], target)
        buttons = find(save, lambda n: n.get_role_name() == "push button" and
                       n.get_name().startswith("保存"))
        if not check(len(buttons) == 1, "no save button"):
            return
        action(buttons[0], "Press")
        check(wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 0, 30),
              "nothing was saved to %s" % target)
        if os.path.exists(target):
            with open(target, "rb") as f:
                head = f.read(11)
            check(head == b"BEGIN:VCARD", "the saved file starts %r, not with a vCard" % head)
    finally:
        if tool is not None:
            tool.kill()
            tool.wait()
        wm.terminate()
        wm.wait()
        bus.terminate()
        bus.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)
    print("ok")
