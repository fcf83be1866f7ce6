// Writes the pictures of one GUIDO file: every file under a temporary name first, renamed only when
// all are written, so that a failure leaves none of them behind and no earlier picture half
// overwritten.
import { renameSync, unlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";

// files: [{ name, data }] (data a string or a Buffer); returns the paths written, in order.
export function writeTogether(directory, files) {
    const temporary = [];
    try {
        for (const { name, data } of files) {
            const tmp = join(directory, `.${name}.${process.pid}.tmp`);
            writeFileSync(tmp, data, { flag: "wx" });
            temporary.push(tmp);
        }
        return files.map(({ name }, i) => {
            const path = join(directory, name);
            renameSync(temporary[i], path);
            return path;
        });
    } catch (error) {
        for (const tmp of temporary) {
            try {
                unlinkSync(tmp);
            } catch {
                // already renamed
            }
        }
        throw error;
    }
}
