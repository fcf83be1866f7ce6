// A pool of worker threads, each with one GUIDO engine instance that draws text after text. A worker
// whose engine fails (its assertions and memory faults end the instance) or whose thread ends is
// replaced by a new one; only the text it was drawing gets the failure, the others go on.
import { Worker } from "node:worker_threads";

const WORKER = new URL("./RenderWorker.mjs", import.meta.url);

export class RendererPool {
    // size: the most workers at once; compiled: the engine's compiled WebAssembly module.
    constructor(size, compiled) {
        this.size = size;
        this.compiled = compiled;
        this.workers = new Set();
        this.queue = [];
        this.brokenEngine = null;
    }

    // The result of drawText for the text, pages range.first..range.last (range null: all pages),
    // with a thumbnail of the first of them thumbnailWidth pixels wide when that is not 0. Rejects
    // only when the engine cannot be started at all.
    draw(text, range, thumbnailWidth) {
        return new Promise((resolve, reject) => {
            this.queue.push({ text, range, thumbnailWidth, resolve, reject });
            this.dispatch();
        });
    }

    // Ends every worker; the pool takes no more work.
    async close() {
        await Promise.all([...this.workers].map((entry) => entry.worker.terminate()));
        this.workers.clear();
    }

    dispatch() {
        if (this.brokenEngine) {
            for (const job of this.queue.splice(0)) job.reject(this.brokenEngine);
            return;
        }
        for (const entry of this.workers) {
            if (this.queue.length === 0) return;
            if (entry.ready && !entry.job) this.give(entry, this.queue.shift());
        }
        // Every ready worker is busy now; start one more for what the starting ones will not take.
        const starting = [...this.workers].filter((entry) => !entry.ready).length;
        if (this.queue.length > starting && this.workers.size < this.size) this.start();
    }

    give(entry, job) {
        entry.job = job;
        entry.worker.postMessage({ text: job.text, range: job.range, thumbnailWidth: job.thumbnailWidth });
    }

    start() {
        const entry = { worker: new Worker(WORKER, { workerData: { compiled: this.compiled } }), ready: false, job: null };
        this.workers.add(entry);
        entry.worker.on("message", (message) => this.received(entry, message));
        entry.worker.on("error", (error) => this.ended(entry, error));
        entry.worker.on("exit", (code) => this.ended(entry, new Error(`exit status ${code}`)));
        this.dispatch();
    }

    received(entry, message) {
        if (message.ready) {
            entry.ready = true;
            this.dispatch();
            return;
        }
        const job = entry.job;
        entry.job = null;
        if (message.engineLost) this.retire(entry);
        job.resolve(message);
        this.dispatch();
    }

    // A worker's thread ended by itself: the text it was drawing failed; a worker that never got its
    // engine up means that no engine will start.
    ended(entry, error) {
        if (!this.workers.has(entry)) return;
        this.workers.delete(entry);
        if (!entry.ready) {
            this.brokenEngine = new Error(`the GUIDO engine could not be started (${error.message})`);
            this.dispatch();
            return;
        }
        const job = entry.job;
        if (job) job.resolve({ status: "failed", stage: "drawing", message: `the engine's thread ended (${error.message})`, engineLost: true });
        this.dispatch();
    }

    retire(entry) {
        this.workers.delete(entry);
        entry.worker.terminate();
    }
}
