#!/usr/bin/python3
# Registers a Tavi client as the mail program or run-path program of its Wine prefix (or
# removes that registration) through `tavicust register` / `tavicust unregister`.

DOCUMENTATION = r"""
module: tavicust_registration
short_description: Register the Tavi mail client as mail program or run-path program
description:
  - Reads the state with C(tavicust registrations --json), then runs
    C(tavicust register KIND --json) or C(tavicust unregister KIND --json) when it differs.
    Check mode only reads the state.
options:
  kind:
    type: str
    choices: [mail, run-path]
    required: true
  state:
    type: str
    choices: [present, absent]
    default: present
  client:
    description: Which program the registration names.
    type: str
    choices: [tavi, taviq]
  icon:
    description: The icon of the mail registration; without it the registration takes none
      (C(--no-icon)), as a task cannot answer the window's question.
    type: path
  client_folder:
    type: str
  executable:
    type: str
    default: tavicust
"""

import json

from ansible.module_utils.basic import AnsibleModule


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
        module.fail_json(msg=answer.get("error") or err.strip() or out.strip(), rc=rc,
                         cmd=" ".join(words))
    return answer


def registered(answer, kind):
    """Whether the registrations answer shows kind as registered (None when it does not say)."""
    entries = answer.get("registrations", answer)
    if isinstance(entries, dict):
        entry = entries.get(kind)
    else:
        entry = next((e for e in entries if isinstance(e, dict) and e.get("kind") == kind), None)
    if isinstance(entry, bool):
        return entry
    if isinstance(entry, dict):
        for field in ("registered", "present", "on"):
            if field in entry:
                return bool(entry[field])
        if "state" in entry:
            return str(entry["state"]).lower() in ("registered", "present", "on", "yes")
    return None


def main():
    module = AnsibleModule(
        argument_spec=dict(
            kind=dict(type="str", choices=["mail", "run-path"], required=True),
            state=dict(type="str", choices=["present", "absent"], default="present"),
            client=dict(type="str", choices=["tavi", "taviq"]),
            icon=dict(type="path"),
            client_folder=dict(type="str"),
            executable=dict(type="str", default="tavicust"),
        ),
        supports_check_mode=True,
    )
    p = module.params
    want = p["state"] == "present"
    now = registered(run_tool(module, ["registrations"]), p["kind"])
    if now is not None and now == want:
        module.exit_json(changed=False)
    diff = dict(before="%s: %s\n" % (p["kind"], "registered" if now else "not registered"),
                after="%s: %s\n" % (p["kind"], "registered" if want else "not registered"))
    if module.check_mode:
        module.exit_json(changed=True, diff=diff)
    words = ["register" if want else "unregister", p["kind"]]
    if want and p["client"]:
        words += ["--client", p["client"]]
    if want and p["kind"] == "mail":
        words += ["--icon", p["icon"]] if p["icon"] else ["--no-icon"]
    answer = run_tool(module, words)
    changed = bool(answer.get("changed", now is None or now != want))
    module.exit_json(changed=changed, diff=diff if changed else {})


if __name__ == "__main__":
    main()
