// The reason of a failed file operation in words, as the system describes its error ("no such file
// or directory"), instead of its code ("ENOENT").
import { getSystemErrorMap } from "node:util";

export function reasonOf(error) {
    const known = typeof error?.errno === "number" ? getSystemErrorMap().get(error.errno) : undefined;
    return known ? known[1] : String(error?.message ?? error);
}
