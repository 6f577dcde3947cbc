#!/usr/bin/python3
# Imports an address book into a Tavi client through `tavicust book import`, which reports
# whether the book changed.

DOCUMENTATION = r"""
module: tavicust_book
short_description: Import an address book into the Tavi mail client
description:
  - Runs C(tavicust book import SRC --yes --json) (with C(--merge) when asked), on the target
    machine. Check mode runs it with C(--dry-run).
options:
  src:
    description: The book to import, a file on the target machine, in a format the window's
      import reads.
    type: path
    required: true
  merge:
    description: Add the file's entries to the book instead of replacing it.
    type: bool
    default: false
  client_folder:
    description: The client's folder; without it the folder the tool stored.
    type: str
  executable:
    type: str
    default: tavicust
"""

import json

from ansible.module_utils.basic import AnsibleModule


def main():
    module = AnsibleModule(
        argument_spec=dict(
            src=dict(type="path", required=True),
            merge=dict(type="bool", default=False),
            client_folder=dict(type="str"),
            executable=dict(type="str", default="tavicust"),
        ),
        supports_check_mode=True,
    )
    p = module.params
    args = [p["executable"], "book", "import", p["src"], "--yes", "--json"]
    if p["merge"]:
        args.append("--merge")
    if module.check_mode:
        args.append("--dry-run")
    if p["client_folder"]:
        args += ["--client-folder", p["client_folder"]]
    rc, out, err = module.run_command(args, environ_update={"LC_ALL": "C.UTF-8"})
    try:
        answer = json.loads(out.strip().splitlines()[-1]) if out.strip() else {}
    except ValueError:
        answer = {}
    if rc != 0:
        module.fail_json(msg=answer.get("error") or err.strip() or out.strip(), rc=rc)
    result = dict(changed=bool(answer.get("changed")), answer=answer)
    if module._diff and result["changed"]:
        result["diff"] = dict(before_header="address book", after_header=p["src"],
                              before="", after=json.dumps(answer, ensure_ascii=False, indent=1))
    module.exit_json(**result)


if __name__ == "__main__":
    main()
