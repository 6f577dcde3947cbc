#!/usr/bin/python3
# Sets settings of a Tavi client's Tavi.ini through `tavicust settings set`, so that each value
# is checked as the window checks it and the file is written as its save writes it.

DOCUMENTATION = r"""
module: tavicust_settings
short_description: Set settings of the Tavi mail client's Tavi.ini
description:
  - Runs C(tavicust settings set KEY=VALUE... --json) as the user the task runs as. All the
    settings are written at once (one generation); nothing is written when every value is
    already so. Check mode runs it with C(--dry-run).
options:
  settings:
    description: Keys and values, as C(tavicust settings set) takes them (a flag 0/1, a number,
      a list entry by its text or code, a text; account keys as C(MAILBOX-n/ReplyTo)).
    type: dict
    required: true
  client_folder:
    description: The client's folder (holding Tavi.ini); without it the folder the tool stored.
    type: str
  executable:
    description: The tool.
    type: str
    default: tavicust
"""

EXAMPLES = r"""
- tavicust_settings:
    client_folder: ~/.wine/drive_c/Tavi
    settings:
      SendHelo: mail.example.jp
      LvAutoSort: 0
"""

import json

from ansible.module_utils.basic import AnsibleModule

CLIENT_RUNNING = 3


def text_of(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    return str(value)


def run_tool(module, words):
    p = module.params
    args = [p["executable"]] + words + ["--json"]
    if p["client_folder"]:
        args += ["--client-folder", p["client_folder"]]
    rc, out, err = module.run_command(args, environ_update={"LC_ALL": "C.UTF-8"})
    try:
        answer = json.loads(out.strip().splitlines()[-1]) if out.strip() else {}
    except ValueError:
        answer = {}
    if rc != 0:
        why = answer.get("error") or err.strip() or out.strip()
        module.fail_json(msg=why, rc=rc, client_running=rc == CLIENT_RUNNING,
                         cmd=" ".join(words))
    return answer


def current(module, keys):
    answer = run_tool(module, ["settings", "get"] + keys)
    settings = answer.get("settings", {})
    return {k: (settings.get(k) or {}).get("value") for k in keys}


def lines(values, keys):
    return "".join("%s=%s\n" % (k, "" if values.get(k) is None else values[k]) for k in keys)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            settings=dict(type="dict", required=True),
            client_folder=dict(type="str"),
            executable=dict(type="str", default="tavicust"),
        ),
        supports_check_mode=True,
    )
    wanted = {k: text_of(v) for k, v in module.params["settings"].items()}
    if not wanted:
        module.exit_json(changed=False, keys=[])
    keys = list(wanted)
    before = current(module, keys)
    words = ["settings", "set"] + ["%s=%s" % (k, v) for k, v in wanted.items()]
    if module.check_mode:
        words.append("--dry-run")
    answer = run_tool(module, words)
    changed_keys = answer.get("keys", [])
    result = dict(changed=bool(answer.get("changed")), keys=changed_keys)
    if module._diff and changed_keys:
        # The file's values after the write, in the form the save wrote them; in check mode the
        # values as given.
        after = wanted if module.check_mode else current(module, keys)
        result["diff"] = dict(before=lines(before, changed_keys), after=lines(after, changed_keys),
                              before_header="Tavi.ini", after_header="Tavi.ini")
    module.exit_json(**result)


if __name__ == "__main__":
    main()
