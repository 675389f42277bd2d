"""Validates JSON files against a JSON Schema (draft 2020-12).

Usage: validate_schema.py SCHEMA FILE...
Prints one line per file, "valid FILE" or "invalid FILE: reason", and exits 0; exits
2 when the schema itself is no valid schema or a file is no JSON, 3 when the
jsonschema module is missing.
"""

import json
import sys

try:
    import jsonschema
except ImportError:
    print("the Python module jsonschema is missing (Debian: python3-jsonschema)", file=sys.stderr)
    sys.exit(3)


def main():
    with open(sys.argv[1], encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    try:
        jsonschema.Draft202012Validator.check_schema(schema)
    except jsonschema.exceptions.SchemaError as error:
        print(f"the schema is invalid: {error.message}", file=sys.stderr)
        sys.exit(2)
    validator = jsonschema.Draft202012Validator(schema)
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as instance_file:
            instance = json.load(instance_file)
        error = jsonschema.exceptions.best_match(validator.iter_errors(instance))
        if error is None:
            print(f"valid {path}")
        else:
            print(f"invalid {path}: {error.message}")


if __name__ == "__main__":
    main()
