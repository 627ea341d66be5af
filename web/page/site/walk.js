// The shortest known solution played in the page, in step with the
// explorer: the picture shows each push, the explorer's screen the stored
// position of each step, or where a step lies within a move (which is only
// stored at its drop) the position that move begins from, and the page says
// which. Next and Previous go a whole move, a pick, its pushes and its
// drop, with the pushes shown one after the other; Play goes through to the
// end, Start and End jump; a push at a time goes as the viewer steps.

// The pause after a push while playing, as the viewer plays a solution,
// and while Next or Previous shows a move's pushes.
export const playdelay = 250;
export const stepdelay = 120;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class SolutionWalk {
    // walk: what a session's walk() gives; session: the explorer's session;
    // show(k, text): draws step k with the counter's text; follow(text): what
    // the screen shows, in a sentence.
    constructor(walk, session, { show, follow }) {
        this.walk = walk;
        this.session = session;
        this.showstep = show;
        this.follow = follow;
        this.step = 0;
        this.run = 0;  // the animation under way; a new one ends it
        this.playing = false;
    }

    counter(k) {
        return `Move ${this.walk.move(k)} of ${this.walk.moves}`;
    }

    // The stored position the screen shows at step k: the step's own, or
    // the one its move begins from.
    shownposition(k) {
        const stored = this.walk.stored(k);
        if (stored !== null) return { position: stored, within: false };
        return { position: this.walk.reached(this.walk.move(k) - 1), within: true };
    }

    async show(k) {
        this.step = k;
        this.showstep(k, this.counter(k));
        const { position, within } = this.shownposition(k);
        if (position === null) return;
        if (!this.session.ended && this.session.position() !== position) await this.session.show(position);
        const move = this.walk.move(k);
        this.follow(within
            ? `The screen shows position #${position}, where move ${move} begins: a move is stored at its drop.`
            : `The screen shows position #${position}${move === 0 ? ", the start" : `, reached by move ${move}`}.`);
    }

    // Shows the steps from here to k one after the other.
    async goto(k, delay) {
        const run = ++this.run;
        const direction = k > this.step ? 1 : -1;
        while (this.step !== k) {
            await this.show(this.step + direction);
            if (this.step === k) break;
            await pause(delay);
            if (run !== this.run) return false;
        }
        return run === this.run;
    }

    // Ends an animation or a play under way where it stands.
    halt() {
        ++this.run;
        this.playing = false;
    }

    // The last step of the next move, and of the move before.
    nextstop() {
        for (let k = this.step + 1; k < this.walk.steps; ++k) if (this.walk.stored(k) !== null) return k;
        return this.walk.steps - 1;
    }

    previousstop() {
        for (let k = this.step - 1; k > 0; --k) if (this.walk.stored(k) !== null) return k;
        return 0;
    }

    next() {
        this.playing = false;
        return this.goto(this.nextstop(), stepdelay);
    }

    previous() {
        this.playing = false;
        return this.goto(this.previousstop(), stepdelay);
    }

    async jump(k) {
        this.halt();
        await this.show(k);
    }

    // One push forward or back, as the viewer's Right and Left step.
    push(direction) {
        return this.jump(Math.min(Math.max(this.step + direction, 0), this.walk.steps - 1));
    }

    first() {
        return this.jump(0);
    }

    last() {
        return this.jump(this.walk.steps - 1);
    }

    // Plays to the end, from the start when it is at the end already; a
    // second call pauses.
    async play() {
        if (this.playing) {
            this.halt();
            return;
        }
        if (this.step === this.walk.steps - 1) await this.jump(0);
        this.playing = true;
        const done = await this.goto(this.walk.steps - 1, playdelay);
        if (done) this.playing = false;
    }
}
