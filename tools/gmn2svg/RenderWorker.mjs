// A worker thread of the RendererPool: one engine instance that draws text after text. It posts
// { ready: true } once its engine is up, then for every job it is sent the result of drawText, with
// the PNG thumbnail of the first page drawn when the job asks for one.
import { parentPort, workerData } from "node:worker_threads";
import { createEngine, drawText } from "./EngineDrawing.mjs";
import { pageThumbnail } from "./PageThumbnail.mjs";

const engine = await createEngine(workerData.compiled);
parentPort.on("message", (job) => {
    const result = drawText(engine, job.text, job.range);
    if (result.status === "drawn" && job.thumbnailWidth && result.pages.length > 0) {
        try {
            result.thumbnail = pageThumbnail(result.pages[0], job.thumbnailWidth);
        } catch (error) {
            result.thumbnailProblem = error.message;
        }
    }
    parentPort.postMessage(result);
});
parentPort.postMessage({ ready: true });
